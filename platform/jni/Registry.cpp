// The registry of classes and natives: class definitions with their method
// bodies, the natives a class declares and the C functions bound to them, and
// the call of a bound native as Java makes it.
#include "platform/jni/VmState.h"

#include "platform/Log.h"

namespace platform::detail {

// Turns the jvalue array into real C arguments one at a time. Each step reads v[i] by its kind and
// calls itself with that value added to `done`, so the pack A grows into the exact parameter list.
// For kinds I, J the third call has A = jint, jlong and casts fn to void (*)(JNIEnv*, jclass,
// jint, jlong). The caller must have checked kinds with nativeKinds and the array's length.
template <class... A>
void callNativeFn(void* fn, JNIEnv* env, jclass cls, const std::vector<char>& kinds, const jvalue* v, size_t i,
    A... done)
{
    if (i == kinds.size()) {
        reinterpret_cast<void (*)(JNIEnv*, jclass, A...)>(fn)(env, cls, done...);
        return;
    }
    // Ends the template recursion at three arguments. Without a compile-time bound each
    // instantiation would ask for a longer one and the code would not compile. The 3 must match
    // the limit in nativeKinds.
    if constexpr (sizeof...(A) < 3) {
        switch (kinds[i]) {
        case 'Z':
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., v[i].z);
        case 'I':
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., v[i].i);
        case 'J':
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., v[i].j);
        case 'F':
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., v[i].f);
        case 'D':
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., v[i].d);
        case 's':
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., static_cast<jstring>(v[i].l));
        case 'b':
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., static_cast<jbyteArray>(v[i].l));
        // Kind L: any other object or array goes on as a plain jobject.
        default:
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., v[i].l);
        }
    }
}

// Kinds the native caller can pass: Z I J F D, s (String), b (byte[]), L (any other object).
bool nativeKinds(const JavaSignature& sig, std::vector<char>& kinds)
{
    // Void natives of at most three arguments only: callNativeFn casts to a void function and its
    // recursion stops at three.
    if (!sig.valid || sig.ret != "V" || sig.args.size() > 3) {
        return false;
    }
    for (const auto& a : sig.args) {
        char c = category(a);
        if (a == "Ljava/lang/String;") {
            c = 's';
        } else if (a == "[B") {
            c = 'b';
        }
        // callNativeFn has no case for byte, char or short; its default would read them as an
        // object reference.
        if (c == 'B' || c == 'C' || c == 'S') {
            return false;
        }
        kinds.push_back(c);
    }
    return true;
}

} // namespace platform::detail

using namespace platform::detail;
using platform::Jvm;

// Binds entries in order and stops at the first one the class does not declare, leaving
// NoSuchMethodError pending. Entries before it stay bound. With a count of 0, methods may be null
// and the call succeeds.
jint JNIEnv::RegisterNatives(jclass cls, const JNINativeMethod* methods, jint count)
{
    ThreadState* ts = enter(m_state, "RegisterNatives");
    ObjectPtr c = resolve(ts, cls, "RegisterNatives");
    if (!c || c->kind != Kind::Class || (count > 0 && !methods)) {
        misuse("RegisterNatives: no class or no methods");
        return JNI_ERR;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto cit = vm().classes.find(c->className);
    for (jint i = 0; i < count; ++i) {
        const JNINativeMethod& m = methods[i];
        // The null tests come before the lookup because building a std::string key from a null
        // name is undefined.
        bool declared = cit != vm().classes.end() && m.name && m.signature && m.fnPtr;
        if (declared) {
            auto nit = cit->second.natives.find(m.name);
            // The signature must equal the declared text exactly. callStaticNative later builds
            // the argument list from the declared one, so a function of another shape would be
            // called with wrong arguments.
            declared = nit != cit->second.natives.end() && nit->second == m.signature;
        }
        if (!declared) {
            setPending(ts, "java/lang/NoSuchMethodError",
                "no native method \"L" + c->className + ";." + (m.name ? m.name : "?")
                    + (m.signature ? m.signature : "") + "\" (or no function given)");
            return JNI_ERR;
        }
        // Keyed by class and name without the signature, so binding a name again replaces its
        // function.
        vm().natives[{c->className, m.name}] = m.fnPtr;
    }
    return JNI_OK;
}

jint JNIEnv::UnregisterNatives(jclass cls)
{
    ThreadState* ts = enter(m_state, "UnregisterNatives");
    ObjectPtr c = resolve(ts, cls, "UnregisterNatives");
    if (!c || c->kind != Kind::Class) {
        return JNI_ERR;
    }
    // unbindNatives takes the VM lock itself. The mutex is not recursive, so it must not be held
    // here.
    Jvm::unbindNatives(c->className);
    return JNI_OK;
}

namespace platform {

// Defines a class or replaces the one of that name whole: methods and natives missing from the new
// lists are no longer declared.
void Jvm::defineClass(const std::string& name, std::vector<Method> methods, std::vector<Native> natives)
{
    Vm& v = vm();
    std::lock_guard<std::mutex> lock(v.mutex);
    auto old = v.classes.find(name);
    if (old != v.classes.end()) {
        for (auto& [key, rec] : old->second.methods) {
            // Only marked dead, not freed: allMethods owns the records, so a method ID Java code
            // still holds points at valid memory.
            rec->alive = false;
        }
    }
    ClassRecord rec;
    for (auto& m : methods) {
        auto r = std::make_unique<MethodRecord>();
        r->className = name;
        r->name = m.name;
        r->signature = m.signature;
        r->sig = JavaSignature::parse(m.signature);
        if (!r->sig.valid) {
            platform::log("JNI: %s.%s has a malformed signature \"%s\"; left out", name.c_str(), m.name.c_str(),
                m.signature.c_str());
            continue;
        }
        r->isStatic = m.isStatic;
        r->body = std::move(m.body);
        // The raw pointers are stored before r moves into allMethods; after the move r.get() would
        // be null.
        rec.methods[{r->name, r->signature}] = r.get();
        v.methodSet.insert(r.get());
        v.allMethods.push_back(std::move(r));
    }
    for (auto& n : natives) {
        // Native signatures are not parsed here; a malformed one is turned down when
        // callStaticNative tries to call it. Natives are keyed by name alone, so of two with one
        // name the later wins.
        rec.natives[n.name] = n.signature;
    }
    v.classes[name] = std::move(rec);
}

void Jvm::removeClass(const std::string& name)
{
    Vm& v = vm();
    std::lock_guard<std::mutex> lock(v.mutex);
    auto it = v.classes.find(name);
    if (it == v.classes.end()) {
        return;
    }
    for (auto& [key, rec] : it->second.methods) {
        rec->alive = false;
    }
    v.classes.erase(it);
}

bool Jvm::hasClass(const std::string& name)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    return vm().classes.count(name) > 0;
}

// Checks that the class declares the name but cannot check the function's type. The caller must
// pass one that matches the declared signature, since callStaticNative casts the pointer to it.
bool Jvm::bindNative(const std::string& className, const std::string& name, void* fn)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto cit = vm().classes.find(className);
    if (cit == vm().classes.end() || !cit->second.natives.count(name) || !fn) {
        platform::log("JNI: cannot register native %s: %s does not declare it (or no function given)", name.c_str(),
            className.c_str());
        return false;
    }
    vm().natives[{className, name}] = fn;
    return true;
}

void Jvm::unbindNatives(const std::string& className)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto& natives = vm().natives;
    for (auto it = natives.begin(); it != natives.end();) {
        // erase returns the next entry; stepping on from an erased iterator would be invalid.
        it = it->first.first == className ? natives.erase(it) : std::next(it);
    }
}

bool Jvm::isNativeBound(const std::string& className, const std::string& name)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    return vm().natives.count({className, name}) > 0;
}

// Runs a bound native in its own local frame on the calling thread. True means the native ran,
// even if it threw; false means it was not called.
bool Jvm::callStaticNative(JNIEnv* env, const std::string& className, const std::string& name,
    const std::vector<jvalue>& args)
{
    ThreadState* ts = stateOf(env);
    if (!ts) {
        return false;
    }
    void* fn = nullptr;
    std::string sig;
    {
        // Signature and function are copied out under the lock, which ends with this block. The
        // native runs without it, so it can call back into functions that lock the VM, such as
        // RegisterNatives.
        std::lock_guard<std::mutex> lock(vm().mutex);
        auto cit = vm().classes.find(className);
        if (cit != vm().classes.end()) {
            auto nit = cit->second.natives.find(name);
            if (nit != cit->second.natives.end()) {
                sig = nit->second;
            }
        }
        auto bit = vm().natives.find({className, name});
        if (bit != vm().natives.end()) {
            fn = bit->second;
        }
    }
    if (sig.empty()) {
        platform::log("JNI: %s declares no native method %s", className.c_str(), name.c_str());
        return false;
    }
    if (!fn) {
        platform::log("JNI: native method %s.%s%s is not registered", className.c_str(), name.c_str(), sig.c_str());
        return false;
    }
    std::vector<char> kinds;
    // Equal sizes keep callNativeFn inside args: it reads one jvalue for each kind.
    if (!nativeKinds(JavaSignature::parse(sig), kinds) || kinds.size() != args.size()) {
        platform::log("JNI: cannot pass %zu arguments to native %s%s", args.size(), name.c_str(), sig.c_str());
        return false;
    }
    // References the native creates land in this frame and go with it, so each later return has to
    // pop it.
    if (env->PushLocalFrame(16) != JNI_OK) {
        return false;
    }
    jclass cls = env->FindClass(className.c_str());
    // The lock was released after the lookup, so another thread may have removed the class. The
    // exception of the failed FindClass is cleared so that it does not reach the caller.
    if (!cls) {
        env->ExceptionClear();
        env->PopLocalFrame(nullptr);
        platform::log("JNI: class %s went away before its native %s ran", className.c_str(), name.c_str());
        return false;
    }
    callNativeFn(fn, env, cls, kinds, args.data(), 0);
    if (ts->pending) {
        platform::log("JNI: native %s.%s returned with exception %s: %s", className.c_str(), name.c_str(),
            ts->pending->className.c_str(), ts->pending->text.c_str());
        // There is no Java caller to catch it. Left pending, it would make the thread's next
        // JNIEnv calls count as misuses.
        ts->pending.reset();
    }
    env->PopLocalFrame(nullptr);
    return true;
}

} // namespace platform
