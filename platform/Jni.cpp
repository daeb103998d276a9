/*
 * Plays a small Java VM inside the process. Jvm::defineClass fills a table of classes whose
 * methods have C++ bodies; FindClass and the method lookups hand out references and IDs into it,
 * and the Call functions check their input in invoke() before running a body.
 * Jvm::callStaticNative goes the other way, from the Java side into functions the game registered.
 * References are keys of one handle table, each leading to a shared object. One mutex guards the
 * tables and is released before a body or native runs, since these call back in. Wrong use is
 * logged and counted, not fatal.
 */
#include "platform/Jni.h"

#include "platform/Charset.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

struct JavaVMAccess {
    static JavaVM* make() { return new JavaVM; }
};

namespace platform::detail {

// The kind decides which handle type stands for the object, so a new kind needs a case in both
// allocateHandle() and freeHandle().
enum class Kind { Class, String, ByteArray, Throwable };

// The Java object itself, shared by the handles that refer to it. It lives as long as one handle,
// open array buffer, pending exception or C++ caller still holds the pointer, so deleting one
// reference does not pull it from under another.
struct Object {
    Kind kind;
    std::string className; // Class: the class it stands for; otherwise the object's own class
    std::string text;      // String: content (UTF-8); Throwable: message
    std::vector<jbyte> bytes;
};
using ObjectPtr = std::shared_ptr<Object>;

enum class RefKind { Local, Global };

// What a reference stands for. The reference itself is just an address used as the key in
// Vm::handles, so two references to one object are two handles with the same obj.
struct Handle {
    ObjectPtr obj;
    RefKind kind;
    ThreadState* owner; // locals only
};

// A jmethodID is the address of one of these records. They are not freed when their class is
// redefined or removed; alive turns false instead, so an ID the game has cached can still be
// recognised and refused in invoke().
struct MethodRecord {
    std::string className;
    std::string name;
    std::string signature;
    JavaSignature sig;
    bool isStatic = true;
    Jvm::MethodBody body;
    bool alive = true;
};

// Methods are keyed by name and signature, so overloads live side by side. Natives are keyed by
// name alone, so a native name has one signature per class, and a second declaration of it
// replaces the first.
struct ClassRecord {
    std::map<std::pair<std::string, std::string>, MethodRecord*> methods;
    std::map<std::string, std::string> natives; // name -> signature
};

// State of one attached thread. It must be constructed on the thread it serves, because the thread
// id is taken at that moment and enter() compares against it. The env points back here, so the
// object stays at one heap address until detach.
struct ThreadState {
    ThreadState() : env(this) {}
    JNIEnv env;
    std::thread::id thread = std::this_thread::get_id();
    // The 1 is a count: one empty base frame. newLocalLocked() writes to the last frame without
    // checking, so there must be one; PopLocalFrame refuses to remove the base frame for this
    // reason.
    std::vector<std::vector<_jobject*>> frames{1};
    ObjectPtr pending;
};

// Large enough for any sane frame; a frame growing past it is a leak in a loop.
constexpr size_t kLocalFrameLimit = 512;

// Everything the threads share. The mutex is not recursive: code that holds it must use the
// functions ending in Locked, because resolve(), newLocal() and methodOf() take it themselves and
// would deadlock.
struct Vm {
    std::mutex mutex;
    std::unordered_map<_jobject*, Handle> handles;
    std::unordered_set<ThreadState*> threads;
    std::map<std::string, ClassRecord> classes;
    std::map<std::string, ObjectPtr> classObjects; // one per class name, so IsSameObject holds
    std::vector<std::unique_ptr<MethodRecord>> allMethods; // never shrinks: old method IDs stay safe
    std::unordered_set<const MethodRecord*> methodSet;
    // Bound functions by class and method name, kept apart from ClassRecord. Redefining or
    // removing a class therefore leaves its bindings in place, and they work again once a class of
    // that name declares the native.
    std::map<std::pair<std::string, std::string>, void*> natives;
    // Buffers handed out and not yet released. A release looks its pointer up here first, so an
    // unknown or already released pointer is reported and not freed.
    std::unordered_set<const char*> openChars;
    // The stored object keeps the array alive until its buffer is released, even if the game drops
    // its last reference first, and tells the release where to copy the bytes back.
    std::unordered_map<jbyte*, ObjectPtr> openArrays;
    size_t globalRefs = 0;
    // Atomic because misuse() is called both with and without the mutex held, and must not take
    // it.
    std::atomic<size_t> misuses{0};
    JavaVM* javaVm = JavaVMAccess::make();
};

// Takes the Vm as a parameter because it runs while vm() is still initialising its static; calling
// vm() from inside would enter that initialisation again.
void defineBuiltins(Vm& vm);

// Returns the one Vm, built by the first caller. Initialisation of a function's static is
// thread-safe in C++, so other threads wait until the built-in classes are in place.
Vm& vm()
{
    // Never destroyed: threads may detach during static destruction.
    static Vm* v = [] {
        Vm* made = new Vm;
        defineBuiltins(*made);
        return made;
    }();
    return *v;
}

// Counts and logs a wrong use of JNI; the caller decides whether to go on. It takes no VM lock, so
// it may be called with or without it. The format attribute lets the compiler check the arguments
// against the format.
void misuse(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void misuse(const char* fmt, ...)
{
    vm().misuses++;
    std::string f = std::string("JNI: ") + fmt;
    va_list ap;
    va_start(ap, fmt);
    platform::vlog(f.c_str(), ap);
    va_end(ap);
}

// Its destructor runs when the thread ends and detaches a thread that did not detach itself, so
// its local references and its entry in Vm::threads do not outlive it.
struct ThreadGuard {
    ThreadState* state = nullptr;
    ~ThreadGuard();
};
thread_local ThreadGuard t_guard;

// Makes the C++ object whose address serves as the reference. The concrete type matters, since
// callers cast the result to jclass, jstring and so on.
_jobject* allocateHandle(Kind kind)
{
    switch (kind) {
    case Kind::Class:
        return new _jclass;
    case Kind::String:
        return new _jstring;
    case Kind::ByteArray:
        return new _jbyteArray;
    case Kind::Throwable:
        return new _jthrowable;
    }
    return nullptr;
}

// Deletes through the same type allocateHandle() created, so kind must be the kind of the object
// the handle was made for.
void freeHandle(_jobject* ref, Kind kind)
{
    switch (kind) {
    case Kind::Class:
        delete static_cast<_jclass*>(ref);
        break;
    case Kind::String:
        delete static_cast<_jstring*>(ref);
        break;
    case Kind::ByteArray:
        delete static_cast<_jbyteArray*>(ref);
        break;
    case Kind::Throwable:
        delete static_cast<_jthrowable*>(ref);
        break;
    }
}

// Caller holds the VM lock.
_jobject* newLocalLocked(ThreadState* ts, ObjectPtr obj)
{
    // A null object gives a null reference, which lets NewLocalRef, ExceptionOccurred and
    // PopLocalFrame pass on an absent object without a check of their own.
    if (!obj) {
        return nullptr;
    }
    // The kind has to be read here, before the next line moves obj into the table.
    _jobject* ref = allocateHandle(obj->kind);
    vm().handles[ref] = Handle{std::move(obj), RefKind::Local, ts};
    auto& frame = ts->frames.back();
    frame.push_back(ref);
    // Equality, not greater-than: the report comes when the frame grows from 512 to 513
    // references, and a loop that goes on adding does not repeat it for each one.
    if (frame.size() == kLocalFrameLimit + 1) {
        misuse("local reference frame holds more than %zu references (a leak?)", kLocalFrameLimit);
    }
    return ref;
}

// For callers that do not hold the VM lock; with the lock held, use newLocalLocked().
_jobject* newLocal(ThreadState* ts, ObjectPtr obj)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    return newLocalLocked(ts, std::move(obj));
}

// Caller holds the VM lock.
void eraseHandleLocked(_jobject* ref)
{
    auto it = vm().handles.find(ref);
    if (it == vm().handles.end()) {
        return;
    }
    // The kind is read before the entry is erased, because erasing may drop the last pointer to
    // the object that holds it.
    Kind kind = it->second.obj->kind;
    vm().handles.erase(it);
    freeHandle(ref, kind);
}

// Frees the references of the newest frame and the frame itself. References DeleteLocalRef removed
// earlier are no longer listed here. Caller holds the VM lock.
void popFrameLocked(ThreadState* ts)
{
    for (_jobject* ref : ts->frames.back()) {
        eraseHandleLocked(ref);
    }
    ts->frames.pop_back();
}

// Turns a reference into its object. Null gives null silently; an unknown reference is reported
// and gives null; a local reference of another thread is reported but still resolved. The returned
// pointer keeps the object alive after the lock is gone, even if the reference is deleted
// meanwhile. It takes the VM lock, so call it before locking.
ObjectPtr resolve(ThreadState* ts, jobject ref, const char* fn)
{
    if (!ref) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto it = vm().handles.find(ref);
    if (it == vm().handles.end()) {
        misuse("%s: invalid reference %p (deleted, or never made)", fn, static_cast<void*>(ref));
        return nullptr;
    }
    if (it->second.kind == RefKind::Local && it->second.owner != ts) {
        misuse("%s: local reference %p used on another thread", fn, static_cast<void*>(ref));
    }
    return it->second.obj;
}

ObjectPtr makeThrowable(const std::string& className, const std::string& message)
{
    auto t = std::make_shared<Object>();
    t->kind = Kind::Throwable;
    t->className = className;
    t->text = message;
    return t;
}

// Replaces whatever exception was pending. The class is just a name here and is not looked up in
// the class table. No lock is needed, as pending belongs to the thread itself.
void setPending(ThreadState* ts, const std::string& className, const std::string& message)
{
    ts->pending = makeThrowable(className, message);
}

ObjectPtr makeString(std::string text)
{
    auto s = std::make_shared<Object>();
    s->kind = Kind::String;
    s->className = "java/lang/String";
    s->text = std::move(text);
    return s;
}

// Copies the data byte for byte, zero bytes included. The class name is the JNI name of byte[],
// which is what GetObjectClass reports for it.
ObjectPtr makeBytes(std::string_view data)
{
    auto a = std::make_shared<Object>();
    a->kind = Kind::ByteArray;
    a->className = "[B";
    a->bytes.assign(data.begin(), data.end());
    return a;
}

// Returns the one object that stands for a class name, made on first use. IsSameObject compares
// object pointers, so a second object for the same name would make equal classes look different.
// It needs no ClassRecord and outlasts removeClass(). Caller holds the VM lock.
ObjectPtr classObject(const std::string& name)
{
    Vm& v = vm();
    auto& obj = v.classObjects[name];
    if (!obj) {
        obj = std::make_shared<Object>();
        obj->kind = Kind::Class;
        obj->className = name;
    }
    return obj;
}

ThreadState* currentThread()
{
    return t_guard.state;
}

// Gives the thread its state, or the one it already has, so attaching twice yields the same env
// and needs one detach, not two.
ThreadState* attach()
{
    if (!t_guard.state) {
        auto* ts = new ThreadState;
        std::lock_guard<std::mutex> lock(vm().mutex);
        vm().threads.insert(ts);
        t_guard.state = ts;
    }
    return t_guard.state;
}

// Frees the thread's references in all frames, then its state. The env and the local references of
// this thread are invalid afterwards, and a pending exception is dropped with them.
void detach()
{
    ThreadState* ts = t_guard.state;
    if (!ts) {
        return;
    }
    size_t leaked = 0;
    {
        std::lock_guard<std::mutex> lock(vm().mutex);
        // Counted before the frames are popped; the log line waits until the lock is released.
        for (auto& frame : ts->frames) {
            leaked += frame.size();
        }
        while (!ts->frames.empty()) {
            popFrameLocked(ts);
        }
        vm().threads.erase(ts);
    }
    if (leaked > 0) {
        platform::log("JNI: thread detached with %zu live local references", leaked);
    }
    t_guard.state = nullptr;
    delete ts;
}

ThreadGuard::~ThreadGuard()
{
    if (state) {
        detach();
    }
}

// Entry check of every JNIEnv call: the env belongs to the calling thread.
ThreadState* enter(ThreadState* ts, const char* fn, bool allowedWithPending = false)
{
    // Both checks report and carry on, so the caller gets a usable state either way. Functions
    // that clean up or deal with exceptions pass allowedWithPending, as they are what a caller
    // needs while an exception is pending.
    if (ts->thread != std::this_thread::get_id()) {
        misuse("%s: JNIEnv used on a thread it does not belong to", fn);
    }
    if (!allowedWithPending && ts->pending) {
        misuse("%s called with an exception pending (%s: %s)", fn, ts->pending->className.c_str(),
            ts->pending->text.c_str());
    }
    return ts;
}

// Checks an ID by looking its address up in methodSet, without reading through it first, so a
// garbage value is reported and not dereferenced. An ID of a replaced class still passes here;
// invoke() refuses it by its alive flag.
MethodRecord* methodOf(jmethodID id, const char* fn)
{
    auto* m = reinterpret_cast<MethodRecord*>(id);
    std::lock_guard<std::mutex> lock(vm().mutex);
    if (!m || !vm().methodSet.count(m)) {
        misuse("%s: invalid method ID", fn);
        return nullptr;
    }
    return m;
}

// Reduces a type to one letter: arrays and classes both become L, primitives keep their own. For
// example "[I" and "Ljava/lang/String;" give L, while "I" gives I.
char category(const std::string& type)
{
    if (type.empty()) {
        return '?';
    }
    return (type[0] == '[' || type[0] == 'L') ? 'L' : type[0];
}

// Reads the arguments in the order and with the types of the method's signature, the one source of
// types for a variadic call. C++ widens small integers to int and float to double when they pass
// through an ellipsis, so these are read wide and narrowed: a jfloat is fetched as double.
std::vector<jvalue> readVarargs(const MethodRecord& m, va_list ap)
{
    std::vector<jvalue> out(m.sig.args.size());
    for (size_t i = 0; i < out.size(); ++i) {
        switch (category(m.sig.args[i])) {
        case 'Z':
            out[i].z = static_cast<jboolean>(va_arg(ap, int));
            break;
        case 'B':
            out[i].b = static_cast<jbyte>(va_arg(ap, int));
            break;
        case 'C':
            out[i].c = static_cast<jchar>(va_arg(ap, int));
            break;
        case 'S':
            out[i].s = static_cast<jshort>(va_arg(ap, int));
            break;
        case 'I':
            out[i].i = va_arg(ap, jint);
            break;
        case 'J':
            out[i].j = va_arg(ap, jlong);
            break;
        case 'F':
            out[i].f = static_cast<jfloat>(va_arg(ap, double));
            break;
        case 'D':
            out[i].d = va_arg(ap, double);
            break;
        default:
            out[i].l = va_arg(ap, jobject);
            break;
        }
    }
    return out;
}

const char* kindName(char c)
{
    switch (c) {
    case 'V':
        return "void";
    case 'Z':
        return "boolean";
    case 'I':
        return "int";
    case 'J':
        return "long";
    case 'F':
        return "float";
    case 'D':
        return "double";
    case 'L':
        return "object";
    default:
        return "other";
    }
}

// Shared body of every Call*Method: checks, then runs the Java body without the lock held.
// `want` is the return kind of the Call function ('V' accepts any method).
jvalue invoke(ThreadState* ts, const char* fn, jobject target, MethodRecord* m, bool wantStatic, bool wantCtor,
    char want, const jvalue* args)
{
    // The value returned whenever the call is refused or ends in an exception: all zero, which
    // each Call function reads as 0, false or null.
    jvalue none{};
    none.j = 0;
    // No report here, because methodOf() has already made one.
    if (!m) {
        return none;
    }
    if (m->isStatic != wantStatic || (m->name == "<init>") != wantCtor) {
        misuse("%s: %s.%s%s is %s", fn, m->className.c_str(), m->name.c_str(), m->signature.c_str(),
            m->name == "<init>" ? "a constructor" : (m->isStatic ? "static" : "an instance method"));
        return none;
    }
    if (!m->alive) {
        misuse("%s: %s.%s%s no longer exists", fn, m->className.c_str(), m->name.c_str(), m->signature.c_str());
        return none;
    }
    // Reading the wrong member of the result union would give nonsense, so the kinds must match:
    // CallStaticIntMethod on a method that returns Z is reported as returning boolean, not int,
    // and yields 0.
    if (want != 'V' && category(m->sig.ret) != want) {
        misuse("%s: %s.%s%s returns %s, not %s", fn, m->className.c_str(), m->name.c_str(), m->signature.c_str(),
            kindName(category(m->sig.ret)), kindName(want));
        return none;
    }
    ObjectPtr self = resolve(ts, target, fn);
    if (!self) {
        // A missing class in a static call is a mistake in the use of JNI. A null target of an
        // instance call is what Java itself answers with a NullPointerException, so the game gets
        // that exception to handle.
        if (wantStatic || wantCtor) {
            misuse("%s: no class given for %s.%s", fn, m->className.c_str(), m->name.c_str());
        } else {
            setPending(ts, "java/lang/NullPointerException",
                "Attempt to invoke " + m->className + "." + m->name + " on a null object reference");
        }
        return none;
    }
    // Reported only: the ID alone decides which body runs, so the call goes ahead.
    if ((wantStatic || wantCtor) && (self->kind != Kind::Class || self->className != m->className)) {
        misuse("%s: method of %s called through another class", fn, m->className.c_str());
    }
    // Works on a copy, because the caller's array is const and bad references in it may have to be
    // replaced by null.
    std::vector<jvalue> checked(args, args + m->sig.args.size());
    for (size_t i = 0; i < checked.size(); ++i) {
        if (category(m->sig.args[i]) == 'L' && checked[i].l && !resolve(ts, checked[i].l, fn)) {
            checked[i].l = nullptr; // an invalid reference reaches Java as null
        }
    }
    // The VM lock must not be held here: bodies make strings and throw through functions that take
    // it, and may call into the game, which uses JNI again. A method without a body answers zero.
    jvalue result = m->body ? m->body(&ts->env, target, checked.data()) : none;
    if (ts->pending) {
        return none;
    }
    // A void call drops what the body returned. A constructor also comes in with kind V, but its
    // result is the new object and has to get through.
    return (want == 'V' && !wantCtor) ? none : result;
}

template <class... A>
void callNativeFn(void* fn, JNIEnv* env, jclass cls, const std::vector<char>& kinds, const jvalue* v, size_t i,
    A... done)
{
    if (i == kinds.size()) {
        reinterpret_cast<void (*)(JNIEnv*, jclass, A...)>(fn)(env, cls, done...);
        return;
    }
    // Ends the compile-time recursion at three arguments. Each further one multiplies the variants
    // by eight: three already make 512 forms of the last call. nativeKinds() refuses longer
    // signatures, so raise both limits together.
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
        default:
            return callNativeFn(fn, env, cls, kinds, v, i + 1, done..., v[i].l);
        }
    }
}

// Kinds the native caller can pass: Z I J F D, s (String), b (byte[]), L (any other object).
bool nativeKinds(const JavaSignature& sig, std::vector<char>& kinds)
{
    // Refuses what callNativeFn() could not call: a return value, more than three arguments, or a
    // type it has no case for. On failure kinds may be partly filled, so callers must not use it
    // then.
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
        // Without this check the small integer types would fall into the default case of
        // callNativeFn() and be passed as object references.
        if (c == 'B' || c == 'C' || c == 'S') {
            return false;
        }
        kinds.push_back(c);
    }
    return true;
}

// The text of a string reference, or an empty string when it is null, invalid or some other kind
// of object.
std::string stringArg(ThreadState* ts, jobject ref)
{
    ObjectPtr o = resolve(ts, ref, "String");
    return (o && o->kind == Kind::String) ? o->text : std::string();
}

// The state behind `env`, which must be the calling thread's.
ThreadState* stateOf(JNIEnv* env)
{
    // Compares addresses only and never reads through env, so a stale pointer can be checked too.
    ThreadState* ts = currentThread();
    if (!env || !ts || &ts->env != env) {
        misuse("JNIEnv passed on a thread it does not belong to");
        return nullptr;
    }
    return ts;
}

// Registers the classes game code expects from any VM: common throwables, and String with the
// conversions between text and bytes. It takes no lock, because no other thread can reach the Vm
// before vm() returns it.
void defineBuiltins(Vm& v)
{
    auto define = [&](const std::string& name, std::vector<Jvm::Method> methods) {
        ClassRecord rec;
        for (auto& m : methods) {
            auto r = std::make_unique<MethodRecord>();
            r->className = name;
            r->name = m.name;
            r->signature = m.signature;
            r->sig = JavaSignature::parse(m.signature);
            r->isStatic = m.isStatic;
            r->body = std::move(m.body);
            // The record's address is stored in both tables before ownership moves to allMethods.
            // Moving the unique_ptr leaves the record where it is, so the address stays valid as a
            // method ID.
            rec.methods[{r->name, r->signature}] = r.get();
            v.methodSet.insert(r.get());
            v.allMethods.push_back(std::move(r));
        }
        v.classes[name] = std::move(rec);
    };
    for (const char* name : {"java/lang/Object", "java/lang/Class", "java/lang/Throwable", "java/lang/Exception",
             "java/lang/RuntimeException", "java/lang/Error", "java/lang/NullPointerException",
             "java/lang/IllegalArgumentException", "java/lang/IllegalStateException",
             "java/lang/ArrayIndexOutOfBoundsException", "java/lang/NoClassDefFoundError",
             "java/lang/NoSuchMethodError", "java/io/UnsupportedEncodingException"}) {
        define(name, {});
    }

    // Shared by both getBytes overloads. An encoding that Charset cannot handle turns into the
    // Java exception, and the zero result becomes null for the caller.
    auto getBytes = [](JNIEnv* env, jobject self, const std::string& charset) -> jvalue {
        jvalue r{};
        ThreadState* ts = currentThread();
        std::string text = stringArg(ts, self);
        std::optional<std::string> bytes = Charset::encode(text, charset);
        if (!bytes) {
            Jvm::throwNew(env, "java/io/UnsupportedEncodingException", charset);
            return r;
        }
        r.l = newLocal(ts, makeBytes(*bytes));
        return r;
    };
    auto fromBytes = [](JNIEnv* env, jobject bytesRef, const std::string& charset) -> jvalue {
        jvalue r{};
        ThreadState* ts = currentThread();
        // Holding the object in a local pointer keeps its bytes in place while the string_view
        // below points into them.
        ObjectPtr a = resolve(ts, bytesRef, "String(byte[])");
        if (!a || a->kind != Kind::ByteArray) {
            Jvm::throwNew(env, "java/lang/NullPointerException", "byte[] is null");
            return r;
        }
        std::optional<std::string> text =
            Charset::decode(std::string_view(reinterpret_cast<const char*>(a->bytes.data()), a->bytes.size()), charset);
        if (!text) {
            Jvm::throwNew(env, "java/io/UnsupportedEncodingException", charset);
            return r;
        }
        r.l = newLocal(ts, makeString(std::move(*text)));
        return r;
    };
    define("java/lang/String",
        {
            {"getBytes", "(Ljava/lang/String;)[B", false,
                [getBytes](JNIEnv* env, jobject self, const jvalue* a) {
                    if (!a[0].l) {
                        Jvm::throwNew(env, "java/lang/NullPointerException", "charsetName is null");
                        return jvalue{};
                    }
                    return getBytes(env, self, stringArg(currentThread(), a[0].l));
                }},
            {"getBytes", "()[B", false,
                [getBytes](JNIEnv* env, jobject self, const jvalue*) { return getBytes(env, self, "UTF-8"); }},
            {"length", "()I", false,
                [](JNIEnv*, jobject self, const jvalue*) {
                    jvalue r{};
                    // Java counts UTF-16 units, not the UTF-8 bytes stored here: a character
                    // outside the basic plane counts as 2 although it takes 4 bytes.
                    r.i = static_cast<jint>(Charset::utf16Length(stringArg(currentThread(), self)));
                    return r;
                }},
            {"<init>", "([BLjava/lang/String;)V", false,
                [fromBytes](JNIEnv* env, jobject, const jvalue* a) {
                    // For a constructor the target is the class, so it is ignored and the new
                    // string is the result. A null charset name means UTF-8 here, whereas getBytes
                    // above throws for it.
                    return fromBytes(env, a[0].l, a[1].l ? stringArg(currentThread(), a[1].l) : "UTF-8");
                }},
            {"<init>", "([B)V", false,
                [fromBytes](JNIEnv* env, jobject, const jvalue* a) { return fromBytes(env, a[0].l, "UTF-8"); }},
        });
}

} // namespace platform::detail

using namespace platform::detail;
using platform::JavaSignature;
using platform::Jvm;

// ---- JavaVM ------------------------------------------------------------------

jint JavaVM::AttachCurrentThread(JNIEnv** env, void*)
{
    // The attach arguments are ignored. A thread that is already attached gets its existing env
    // and JNI_OK.
    ThreadState* ts = attach();
    if (env) {
        *env = &ts->env;
    }
    return JNI_OK;
}

jint JavaVM::AttachCurrentThreadAsDaemon(JNIEnv** env, void* args)
{
    return AttachCurrentThread(env, args);
}

jint JavaVM::DetachCurrentThread()
{
    if (!currentThread()) {
        return JNI_ERR;
    }
    detach();
    return JNI_OK;
}

jint JavaVM::GetEnv(void** env, jint version)
{
    // Cleared first, so a caller that ignores the error code finds null and not an old value.
    if (env) {
        *env = nullptr;
    }
    // Accepts JNI 1.1 up to 1.6. A request for 1.8, 0x00010008, answers JNI_EVERSION, and this is
    // decided before looking at whether the thread is attached.
    if (version < 0x00010001 || version > JNI_VERSION_1_6) {
        return JNI_EVERSION;
    }
    ThreadState* ts = currentThread();
    if (!ts) {
        return JNI_EDETACHED;
    }
    if (env) {
        *env = &ts->env;
    }
    return JNI_OK;
}

// ---- JNIEnv: classes and methods ------------------------------------------------

jint JNIEnv::GetVersion()
{
    return JNI_VERSION_1_6;
}

jint JNIEnv::GetJavaVM(JavaVM** out)
{
    if (out) {
        *out = vm().javaVm;
    }
    return JNI_OK;
}

jclass JNIEnv::FindClass(const char* name)
{
    ThreadState* ts = enter(m_state, "FindClass");
    std::string n = name ? name : "";
    std::lock_guard<std::mutex> lock(vm().mutex);
    // Names must use slashes, as the table is searched for the exact text. JniHelper's lookup
    // converts dots before it comes here.
    if (!vm().classes.count(n)) {
        setPending(ts, "java/lang/NoClassDefFoundError", n);
        return nullptr;
    }
    return static_cast<jclass>(newLocalLocked(ts, classObject(n)));
}

jclass JNIEnv::GetObjectClass(jobject obj)
{
    ThreadState* ts = enter(m_state, "GetObjectClass");
    ObjectPtr o = resolve(ts, obj, "GetObjectClass");
    if (!o) {
        misuse("GetObjectClass: null object");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    // The class of a class object is java/lang/Class; without this case it would return the class
    // it stands for. The class need not be in the class table, as a reference is made from the
    // name alone.
    return static_cast<jclass>(newLocalLocked(ts, classObject(o->kind == Kind::Class ? "java/lang/Class" : o->className)));
}

jboolean JNIEnv::IsSameObject(jobject a, jobject b)
{
    ThreadState* ts = enter(m_state, "IsSameObject", true);
    return resolve(ts, a, "IsSameObject") == resolve(ts, b, "IsSameObject") ? JNI_TRUE : JNI_FALSE;
}

// Finds a method by exact name, exact signature and static-ness in the class itself; there is no
// search of parent classes. A bad class reference or null text is reported as misuse and leaves no
// exception, while a method that is not there leaves NoSuchMethodError pending. resolve() must run
// before the lock is taken.
static jmethodID lookupMethod(ThreadState* ts, jclass cls, const char* name, const char* signature, bool wantStatic,
    const char* fn)
{
    ObjectPtr c = resolve(ts, cls, fn);
    if (!c || c->kind != Kind::Class || !name || !signature) {
        misuse("%s: no class, name or signature", fn);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto cit = vm().classes.find(c->className);
    if (cit != vm().classes.end()) {
        auto mit = cit->second.methods.find({name, signature});
        if (mit != cit->second.methods.end() && mit->second->isStatic == wantStatic) {
            return reinterpret_cast<jmethodID>(mit->second);
        }
    }
    setPending(ts, "java/lang/NoSuchMethodError",
        std::string("no ") + (wantStatic ? "static " : "non-static ") + "method \"L" + c->className + ";." + name
            + signature + "\"");
    return nullptr;
}

jmethodID JNIEnv::GetStaticMethodID(jclass cls, const char* name, const char* signature)
{
    return lookupMethod(enter(m_state, "GetStaticMethodID"), cls, name, signature, true, "GetStaticMethodID");
}

jmethodID JNIEnv::GetMethodID(jclass cls, const char* name, const char* signature)
{
    return lookupMethod(enter(m_state, "GetMethodID"), cls, name, signature, false, "GetMethodID");
}

// ---- JNIEnv: calls ---------------------------------------------------------------
// Each return kind gets the varargs, va_list and jvalue-array forms.

#define PRALINOR_CALL_FAMILY(Prefix, Type, Kind, Member, Static, Ctor, Target)                                      \
    Type JNIEnv::Prefix##A(Target t, jmethodID m, const jvalue* args)                                           \
    {                                                                                                            \
        ThreadState* ts = enter(m_state, #Prefix);                                                              \
        jvalue r = invoke(ts, #Prefix, t, methodOf(m, #Prefix), Static, Ctor, Kind, args);                      \
        return Member;                                                                                           \
    }                                                                                                            \
    Type JNIEnv::Prefix##V(Target t, jmethodID m, va_list ap)                                                    \
    {                                                                                                            \
        ThreadState* ts = enter(m_state, #Prefix);                                                              \
        MethodRecord* rec = methodOf(m, #Prefix);                                                               \
        std::vector<jvalue> args = rec ? readVarargs(*rec, ap) : std::vector<jvalue>();                           \
        jvalue r = invoke(ts, #Prefix, t, rec, Static, Ctor, Kind, args.data());                                 \
        return Member;                                                                                           \
    }                                                                                                            \
    Type JNIEnv::Prefix(Target t, jmethodID m, ...)                                                              \
    {                                                                                                            \
        va_list ap;                                                                                              \
        va_start(ap, m);                                                                                         \
        jvalue r{};                                                                                              \
        {                                                                                                        \
            ThreadState* ts = enter(m_state, #Prefix);                                                          \
            MethodRecord* rec = methodOf(m, #Prefix);                                                           \
            std::vector<jvalue> args = rec ? readVarargs(*rec, ap) : std::vector<jvalue>();                       \
            r = invoke(ts, #Prefix, t, rec, Static, Ctor, Kind, args.data());                                    \
        }                                                                                                        \
        va_end(ap);                                                                                              \
        return Member;                                                                                           \
    }

// The same three forms without a result. They ask invoke() for kind V, which accepts a method of
// any return type and drops its value. Reports name the plain function even when the V or A form
// was called.
#define PRALINOR_VOID_FAMILY(Prefix, Static, Target)                                                              \
    void JNIEnv::Prefix##A(Target t, jmethodID m, const jvalue* args)                                           \
    {                                                                                                            \
        invoke(enter(m_state, #Prefix), #Prefix, t, methodOf(m, #Prefix), Static, false, 'V', args);             \
    }                                                                                                            \
    void JNIEnv::Prefix##V(Target t, jmethodID m, va_list ap)                                                    \
    {                                                                                                            \
        ThreadState* ts = enter(m_state, #Prefix);                                                              \
        MethodRecord* rec = methodOf(m, #Prefix);                                                               \
        std::vector<jvalue> args = rec ? readVarargs(*rec, ap) : std::vector<jvalue>();                           \
        invoke(ts, #Prefix, t, rec, Static, false, 'V', args.data());                                            \
    }                                                                                                            \
    void JNIEnv::Prefix(Target t, jmethodID m, ...)                                                              \
    {                                                                                                            \
        va_list ap;                                                                                              \
        va_start(ap, m);                                                                                         \
        Prefix##V(t, m, ap);                                                                                     \
        va_end(ap);                                                                                              \
    }

// The kind letter must fit the union member read in the same line, because invoke() checks the
// method against the letter and the macro then trusts it. Booleans are brought to exactly JNI_TRUE
// or JNI_FALSE.
PRALINOR_VOID_FAMILY(CallStaticVoidMethod, true, jclass)
PRALINOR_CALL_FAMILY(CallStaticBooleanMethod, jboolean, 'Z', r.z ? JNI_TRUE : JNI_FALSE, true, false, jclass)
PRALINOR_CALL_FAMILY(CallStaticIntMethod, jint, 'I', r.i, true, false, jclass)
PRALINOR_CALL_FAMILY(CallStaticLongMethod, jlong, 'J', r.j, true, false, jclass)
PRALINOR_CALL_FAMILY(CallStaticFloatMethod, jfloat, 'F', r.f, true, false, jclass)
PRALINOR_CALL_FAMILY(CallStaticDoubleMethod, jdouble, 'D', r.d, true, false, jclass)
PRALINOR_CALL_FAMILY(CallStaticObjectMethod, jobject, 'L', r.l, true, false, jclass)
PRALINOR_VOID_FAMILY(CallVoidMethod, false, jobject)
PRALINOR_CALL_FAMILY(CallBooleanMethod, jboolean, 'Z', r.z ? JNI_TRUE : JNI_FALSE, false, false, jobject)
PRALINOR_CALL_FAMILY(CallIntMethod, jint, 'I', r.i, false, false, jobject)
PRALINOR_CALL_FAMILY(CallObjectMethod, jobject, 'L', r.l, false, false, jobject)
// A constructor body returns the new object; its signature says V, hence kind 'V' and `r.l`.
PRALINOR_CALL_FAMILY(NewObject, jobject, 'V', r.l, false, true, jclass)

#undef PRALINOR_CALL_FAMILY
#undef PRALINOR_VOID_FAMILY

// ---- JNIEnv: strings and arrays --------------------------------------------------

jstring JNIEnv::NewStringUTF(const char* utf8)
{
    ThreadState* ts = enter(m_state, "NewStringUTF");
    // Null gives null with no exception and no misuse report.
    if (!utf8) {
        return nullptr;
    }
    std::string text = utf8;
    if (!platform::Charset::sanitizeUtf8(text)) {
        misuse("NewStringUTF: input is not valid UTF-8; bad bytes replaced");
    }
    return static_cast<jstring>(newLocal(ts, makeString(std::move(text))));
}

// For functions that need a real string: null, an invalid reference and another kind of object are
// all reported and give null, which the callers turn into 0 or a null pointer.
static ObjectPtr stringOf(ThreadState* ts, jstring s, const char* fn)
{
    ObjectPtr o = resolve(ts, s, fn);
    if (!o || o->kind != Kind::String) {
        misuse("%s: not a string", fn);
        return nullptr;
    }
    return o;
}

jsize JNIEnv::GetStringLength(jstring s)
{
    ObjectPtr o = stringOf(enter(m_state, "GetStringLength"), s, "GetStringLength");
    return o ? static_cast<jsize>(platform::Charset::utf16Length(o->text)) : 0;
}

// Counts UTF-8 bytes without the closing zero, while GetStringLength counts UTF-16 units. The one
// letter é has length 1 there and 2 here.
jsize JNIEnv::GetStringUTFLength(jstring s)
{
    ObjectPtr o = stringOf(enter(m_state, "GetStringUTFLength"), s, "GetStringUTFLength");
    return o ? static_cast<jsize>(o->text.size()) : 0;
}

const char* JNIEnv::GetStringUTFChars(jstring s, jboolean* isCopy)
{
    ObjectPtr o = stringOf(enter(m_state, "GetStringUTFChars"), s, "GetStringUTFChars");
    if (!o) {
        return nullptr;
    }
    // The buffer is a separate copy with room for the closing zero, so it stays readable after the
    // string's references are gone. It has to come back through ReleaseStringUTFChars, which frees
    // it.
    char* chars = new char[o->text.size() + 1];
    std::memcpy(chars, o->text.c_str(), o->text.size() + 1);
    if (isCopy) {
        *isCopy = JNI_TRUE;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    vm().openChars.insert(chars);
    return chars;
}

void JNIEnv::ReleaseStringUTFChars(jstring, const char* chars)
{
    enter(m_state, "ReleaseStringUTFChars", true);
    {
        std::lock_guard<std::mutex> lock(vm().mutex);
        // The buffer alone identifies what to free; the string argument is not looked at. Erasing
        // tells whether it was still open, so a second release ends in the report below.
        if (vm().openChars.erase(chars)) {
            delete[] chars;
            return;
        }
    }
    misuse("ReleaseStringUTFChars: buffer %p was not handed out (or released twice)", static_cast<const void*>(chars));
}

static ObjectPtr bytesOf(ThreadState* ts, jobject a, const char* fn)
{
    ObjectPtr o = resolve(ts, a, fn);
    if (!o || o->kind != Kind::ByteArray) {
        misuse("%s: not a byte array", fn);
        return nullptr;
    }
    return o;
}

jsize JNIEnv::GetArrayLength(jarray a)
{
    ObjectPtr o = bytesOf(enter(m_state, "GetArrayLength"), a, "GetArrayLength");
    return o ? static_cast<jsize>(o->bytes.size()) : 0;
}

jbyteArray JNIEnv::NewByteArray(jsize length)
{
    ThreadState* ts = enter(m_state, "NewByteArray");
    // Must come before the cast to size_t, which would turn -1 into a huge length.
    if (length < 0) {
        setPending(ts, "java/lang/NegativeArraySizeException", std::to_string(length));
        return nullptr;
    }
    return static_cast<jbyteArray>(newLocal(ts, makeBytes(std::string(static_cast<size_t>(length), '\0'))));
}

jbyte* JNIEnv::GetByteArrayElements(jbyteArray a, jboolean* isCopy)
{
    ObjectPtr o = bytesOf(enter(m_state, "GetByteArrayElements"), a, "GetByteArrayElements");
    if (!o) {
        return nullptr;
    }
    // At least one element is allocated, so an empty array also gets a buffer of its own to
    // register and release.
    jbyte* elems = new jbyte[std::max<size_t>(o->bytes.size(), 1)];
    std::copy(o->bytes.begin(), o->bytes.end(), elems);
    if (isCopy) {
        *isCopy = JNI_TRUE;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    // Each call makes a new buffer, even for the same array. Changes reach the array only at
    // release, so with two buffers open the one copied back last wins.
    vm().openArrays[elems] = o;
    return elems;
}

void JNIEnv::ReleaseByteArrayElements(jbyteArray, jbyte* elems, jint mode)
{
    enter(m_state, "ReleaseByteArrayElements", true);
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto it = vm().openArrays.find(elems);
    if (it == vm().openArrays.end()) {
        vm().misuses++;
        platform::log("JNI: ReleaseByteArrayElements: buffer %p was not handed out (or released twice)",
            static_cast<void*>(elems));
        return;
    }
    // Mode 0 copies back and frees, JNI_COMMIT copies back and keeps the buffer open for another
    // release, and JNI_ABORT frees without copying. Copying must come first, since erasing the
    // entry may drop the array.
    if (mode != JNI_ABORT) {
        std::copy(elems, elems + it->second->bytes.size(), it->second->bytes.begin());
    }
    if (mode != JNI_COMMIT) {
        vm().openArrays.erase(it);
        delete[] elems;
    }
}

void JNIEnv::GetByteArrayRegion(jbyteArray a, jsize start, jsize len, jbyte* buf)
{
    ThreadState* ts = enter(m_state, "GetByteArrayRegion");
    ObjectPtr o = bytesOf(ts, a, "GetByteArrayRegion");
    if (!o) {
        return;
    }
    // The signs are checked first, so the casts keep their values, and the sum is made in size_t
    // because two large jsize values would overflow an int. For 8 bytes, start 6 with length 3
    // gives 9 and throws; start 8 with length 0 passes. On failure buf is left untouched.
    if (start < 0 || len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > o->bytes.size()) {
        setPending(ts, "java/lang/ArrayIndexOutOfBoundsException", "region out of range");
        return;
    }
    std::copy_n(o->bytes.begin() + start, len, buf);
}

void JNIEnv::SetByteArrayRegion(jbyteArray a, jsize start, jsize len, const jbyte* buf)
{
    ThreadState* ts = enter(m_state, "SetByteArrayRegion");
    ObjectPtr o = bytesOf(ts, a, "SetByteArrayRegion");
    if (!o) {
        return;
    }
    // Same range rule as GetByteArrayRegion. The write goes to the shared object, so other
    // references see it, but element buffers already handed out do not.
    if (start < 0 || len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > o->bytes.size()) {
        setPending(ts, "java/lang/ArrayIndexOutOfBoundsException", "region out of range");
        return;
    }
    std::copy_n(buf, len, o->bytes.begin() + start);
}

// ---- JNIEnv: references ------------------------------------------------------------

jobject JNIEnv::NewLocalRef(jobject obj)
{
    // Makes a second handle to the same object, owned by this thread and placed in its newest
    // frame. Null or an invalid reference gives null.
    ThreadState* ts = enter(m_state, "NewLocalRef");
    return newLocal(ts, resolve(ts, obj, "NewLocalRef"));
}

void JNIEnv::DeleteLocalRef(jobject obj)
{
    ThreadState* ts = enter(m_state, "DeleteLocalRef", true);
    if (!obj) {
        return;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto it = vm().handles.find(obj);
    if (it == vm().handles.end() || it->second.kind != RefKind::Local || it->second.owner != ts) {
        vm().misuses++;
        platform::log("JNI: DeleteLocalRef: %p is not a live local reference of this thread", static_cast<void*>(obj));
        return;
    }
    // The reference may sit in an outer frame, so all are searched. It must leave its frame before
    // the handle is freed: a later handle can get the same address, and popping this frame would
    // then delete that unrelated reference.
    for (auto& frame : ts->frames) {
        auto pos = std::find(frame.begin(), frame.end(), obj);
        if (pos != frame.end()) {
            frame.erase(pos);
            break;
        }
    }
    eraseHandleLocked(obj);
}

jobject JNIEnv::NewGlobalRef(jobject obj)
{
    ThreadState* ts = enter(m_state, "NewGlobalRef");
    ObjectPtr o = resolve(ts, obj, "NewGlobalRef");
    if (!o) {
        return nullptr;
    }
    // A global handle has no owner and stands in no frame, so it works on any thread and survives
    // frame pops and detach until DeleteGlobalRef.
    _jobject* ref = allocateHandle(o->kind);
    std::lock_guard<std::mutex> lock(vm().mutex);
    vm().handles[ref] = Handle{std::move(o), RefKind::Global, nullptr};
    vm().globalRefs++;
    return ref;
}

void JNIEnv::DeleteGlobalRef(jobject obj)
{
    enter(m_state, "DeleteGlobalRef", true);
    if (!obj) {
        return;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto it = vm().handles.find(obj);
    // Passing a local reference here is refused, which keeps globalRefs in step with the handles:
    // one up per NewGlobalRef, one down per successful delete.
    if (it == vm().handles.end() || it->second.kind != RefKind::Global) {
        vm().misuses++;
        platform::log("JNI: DeleteGlobalRef: %p is not a live global reference", static_cast<void*>(obj));
        return;
    }
    eraseHandleLocked(obj);
    vm().globalRefs--;
}

jint JNIEnv::PushLocalFrame(jint capacity)
{
    ThreadState* ts = enter(m_state, "PushLocalFrame");
    // The capacity is checked for its sign but reserves nothing; frames grow as needed.
    if (capacity < 0) {
        return JNI_ERR;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    ts->frames.emplace_back();
    return JNI_OK;
}

jobject JNIEnv::PopLocalFrame(jobject result)
{
    ThreadState* ts = enter(m_state, "PopLocalFrame", true);
    // The result usually lives in the frame about to go, so its object is taken first. The pointer
    // keeps it alive through the pop, and a new reference to it is then made in the outer frame.
    ObjectPtr keep = resolve(ts, result, "PopLocalFrame");
    std::lock_guard<std::mutex> lock(vm().mutex);
    if (ts->frames.size() <= 1) {
        vm().misuses++;
        platform::log("JNI: PopLocalFrame without a matching PushLocalFrame");
        return nullptr;
    }
    popFrameLocked(ts);
    return newLocalLocked(ts, std::move(keep));
}

jint JNIEnv::EnsureLocalCapacity(jint capacity)
{
    enter(m_state, "EnsureLocalCapacity");
    // Nothing is reserved. The answer only says whether the request fits the size at which a frame
    // is reported as a leak.
    return capacity >= 0 && static_cast<size_t>(capacity) <= kLocalFrameLimit ? JNI_OK : JNI_ERR;
}

// ---- JNIEnv: exceptions --------------------------------------------------------------

jint JNIEnv::Throw(jthrowable t)
{
    // Throwing while another exception is pending is allowed and replaces it.
    ThreadState* ts = enter(m_state, "Throw", true);
    ObjectPtr o = resolve(ts, t, "Throw");
    if (!o || o->kind != Kind::Throwable) {
        misuse("Throw: not a throwable");
        return JNI_ERR;
    }
    ts->pending = o;
    return JNI_OK;
}

jint JNIEnv::ThrowNew(jclass cls, const char* message)
{
    ThreadState* ts = enter(m_state, "ThrowNew", true);
    ObjectPtr c = resolve(ts, cls, "ThrowNew");
    if (!c || c->kind != Kind::Class) {
        misuse("ThrowNew: not a class");
        return JNI_ERR;
    }
    setPending(ts, c->className, message ? message : "");
    return JNI_OK;
}

jthrowable JNIEnv::ExceptionOccurred()
{
    ThreadState* ts = enter(m_state, "ExceptionOccurred", true);
    // Gives a new local reference and leaves the exception pending; with none pending the result
    // is null. The caller still has to call ExceptionClear.
    return static_cast<jthrowable>(newLocal(ts, ts->pending));
}

void JNIEnv::ExceptionDescribe()
{
    ThreadState* ts = enter(m_state, "ExceptionDescribe", true);
    if (ts->pending) {
        platform::log("JNI: pending exception %s: %s", ts->pending->className.c_str(), ts->pending->text.c_str());
        // Describing also clears the exception, as JNI does, so a following ExceptionCheck answers
        // false.
        ts->pending.reset();
    }
}

void JNIEnv::ExceptionClear()
{
    enter(m_state, "ExceptionClear", true)->pending.reset();
}

jboolean JNIEnv::ExceptionCheck()
{
    return enter(m_state, "ExceptionCheck", true)->pending ? JNI_TRUE : JNI_FALSE;
}

// ---- JNIEnv: natives ---------------------------------------------------------------------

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
    // Stops at the first entry that does not match a declared name and signature exactly, and
    // leaves the ones before it bound. If the second of three is wrong, the first is registered
    // and the third is not even looked at.
    for (jint i = 0; i < count; ++i) {
        const JNINativeMethod& m = methods[i];
        bool declared = cit != vm().classes.end() && m.name && m.signature && m.fnPtr;
        if (declared) {
            auto nit = cit->second.natives.find(m.name);
            declared = nit != cit->second.natives.end() && nit->second == m.signature;
        }
        if (!declared) {
            setPending(ts, "java/lang/NoSuchMethodError",
                "no native method \"L" + c->className + ";." + (m.name ? m.name : "?")
                    + (m.signature ? m.signature : "") + "\" (or no function given)");
            return JNI_ERR;
        }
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
    Jvm::unbindNatives(c->className);
    return JNI_OK;
}

namespace platform {

// ---- signatures ---------------------------------------------------------------------------

JavaSignature JavaSignature::parse(std::string_view s)
{
    // Splits a signature into types: "(ILjava/lang/String;)V" gives the arguments "I" and
    // "Ljava/lang/String;" and the return type "V". Failures return a fresh object, so a
    // half-filled argument list does not leak out; callers test valid.
    JavaSignature out;
    // Reads one type at i and moves i past it, with leading brackets kept as part of the type. An
    // empty result means there is no type there; a class name needs its semicolon and at least one
    // character.
    auto readType = [&](size_t& i) -> std::string {
        size_t start = i;
        while (i < s.size() && s[i] == '[') {
            ++i;
        }
        if (i >= s.size()) {
            return {};
        }
        if (s[i] == 'L') {
            size_t end = s.find(';', i);
            if (end == std::string_view::npos || end == i + 1) {
                return {};
            }
            i = end + 1;
        } else if (std::strchr("ZBCSIJFDV", s[i]) && s[i] != '\0') {
            ++i;
        } else {
            return {};
        }
        return std::string(s.substr(start, i - start));
    };
    if (s.empty() || s[0] != '(') {
        return out;
    }
    size_t i = 1;
    while (i < s.size() && s[i] != ')') {
        std::string t = readType(i);
        if (t.empty() || t == "V") {
            return JavaSignature{};
        }
        out.args.push_back(std::move(t));
    }
    if (i >= s.size()) {
        return JavaSignature{};
    }
    ++i;
    out.ret = readType(i);
    // The return type must end the text, so something like "()VI" is refused.
    if (out.ret.empty() || i != s.size() || (out.ret.size() > 1 && out.ret[0] == '[' && out.ret.back() == 'V')) {
        return JavaSignature{};
    }
    out.valid = true;
    return out;
}

// ---- JniHelper -----------------------------------------------------------------------------

JavaVM* JniHelper::getJavaVM()
{
    // Going through vm() first makes sure the tables exist before the app's class is added to
    // them.
    JavaVM* jvm = vm().javaVm;
    JavaSide::install(); // the app's class is there before the game first looks for it
    return jvm;
}

JNIEnv* JniHelper::getEnv()
{
    JNIEnv* env = nullptr;
    JavaVM* jvm = getJavaVM();
    // A thread that is not yet attached is attached here, so game threads need no attach of their
    // own. ThreadGuard detaches them when they end.
    if (jvm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_EDETACHED) {
        if (jvm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
            platform::log("JniHelper: could not attach the thread");
            return nullptr;
        }
    }
    return env;
}

// On success the caller owns the local class reference in info.classID and should delete it; in a
// loop they pile up in the frame otherwise. On failure info stays empty and no exception is left
// pending, so the caller has just the result to test.
static bool lookup(MethodInfo& info, const char* className, const char* methodName, const char* signature,
    bool wantStatic)
{
    info = MethodInfo{};
    if (!className || !methodName || !signature) {
        platform::log("JniHelper: lookup without class, method or signature");
        return false;
    }
    JNIEnv* env = JniHelper::getEnv();
    if (!env) {
        return false;
    }
    // The calls below would count as misuse with an exception pending, so an old one is logged and
    // dropped first.
    if (env->ExceptionCheck()) {
        platform::log("JniHelper: clearing a Java exception left pending: %s", Jvm::pendingException().c_str());
        env->ExceptionClear();
    }
    std::string name = className;
    // Accepts the Java spelling too: com.quorvel.QuorvelSdk becomes com/quorvel/QuorvelSdk.
    std::replace(name.begin(), name.end(), '.', '/');
    jclass cls = env->FindClass(name.c_str());
    if (!cls) {
        env->ExceptionClear();
        platform::log("JniHelper: class %s not found", name.c_str());
        return false;
    }
    jmethodID m = wantStatic ? env->GetStaticMethodID(cls, methodName, signature)
                             : env->GetMethodID(cls, methodName, signature);
    if (!m) {
        env->ExceptionClear();
        // The caller gets no class reference on failure, so it is freed here; otherwise repeated
        // failing lookups would fill the frame.
        env->DeleteLocalRef(cls);
        platform::log("JniHelper: %smethod %s%s not found in %s", wantStatic ? "static " : "", methodName, signature,
            name.c_str());
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = m;
    return true;
}

bool JniHelper::getStaticMethodInfo(MethodInfo& info, const char* className, const char* methodName,
    const char* signature)
{
    return lookup(info, className, methodName, signature, true);
}

bool JniHelper::getMethodInfo(MethodInfo& info, const char* className, const char* methodName, const char* signature)
{
    return lookup(info, className, methodName, signature, false);
}

std::string JniHelper::jstring2string(jstring s)
{
    // Null is answered before the VM is asked, and a reference that is not a string also ends as
    // an empty text.
    if (!s) {
        return {};
    }
    return Jvm::stringValue(s).value_or(std::string());
}

// ---- Jvm -------------------------------------------------------------------------------------

void Jvm::defineClass(const std::string& name, std::vector<Method> methods, std::vector<Native> natives)
{
    // Adds a class or replaces the one of that name. IDs taken from the old class stop working,
    // even for methods the new one declares again, so the game has to look them up anew.
    // References to the class stay good, since the class object is kept by name.
    Vm& v = vm();
    std::lock_guard<std::mutex> lock(v.mutex);
    auto old = v.classes.find(name);
    if (old != v.classes.end()) {
        for (auto& [key, rec] : old->second.methods) {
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
        // One bad signature costs only its own method; the rest of the class is still defined.
        if (!r->sig.valid) {
            platform::log("JNI: %s.%s has a malformed signature \"%s\"; left out", name.c_str(), m.name.c_str(),
                m.signature.c_str());
            continue;
        }
        r->isStatic = m.isStatic;
        r->body = std::move(m.body);
        rec.methods[{r->name, r->signature}] = r.get();
        v.methodSet.insert(r.get());
        v.allMethods.push_back(std::move(r));
    }
    for (auto& n : natives) {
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
    // The records stay in allMethods, marked dead, so a cached ID gets a report from invoke().
    // Native bindings are left alone; unbindNatives() removes those.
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

bool Jvm::bindNative(const std::string& className, const std::string& name, void* fn)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto cit = vm().classes.find(className);
    // Checks the name alone, unlike RegisterNatives, which also compares the signature. The
    // function must therefore really take the declared argument types, as callNativeFn() will call
    // it with those.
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
        // Erasing returns the next valid iterator, so the loop must not advance on its own after a
        // removal.
        it = it->first.first == className ? natives.erase(it) : std::next(it);
    }
}

bool Jvm::isNativeBound(const std::string& className, const std::string& name)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    return vm().natives.count({className, name}) > 0;
}

bool Jvm::callStaticNative(JNIEnv* env, const std::string& className, const std::string& name,
    const std::vector<jvalue>& args)
{
    // Runs a registered native as the Java side would. True means the native ran, even if it left
    // an exception; false means it was not called, and the log usually says why. env must be the
    // calling thread's own.
    ThreadState* ts = stateOf(env);
    if (!ts) {
        return false;
    }
    void* fn = nullptr;
    std::string sig;
    {
        // Signature and function are copied out under the lock, which is then released, because
        // the native will call JNI functions that take it.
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
    // The argument count must match the signature, since callNativeFn() reads args by the index of
    // each kind without another check.
    if (!nativeKinds(JavaSignature::parse(sig), kinds) || kinds.size() != args.size()) {
        platform::log("JNI: cannot pass %zu arguments to native %s%s", args.size(), name.c_str(), sig.c_str());
        return false;
    }
    // References the native makes go into a frame of their own and are freed when it returns, as
    // Java does. A thread delivering many answers would otherwise keep collecting them.
    if (env->PushLocalFrame(16) != JNI_OK) {
        return false;
    }
    // The class can be removed between the lookup above and here, as the lock was free in between.
    // The exception is then cleared and the frame popped, so the thread is left as it was.
    jclass cls = env->FindClass(className.c_str());
    if (!cls) {
        env->ExceptionClear();
        env->PopLocalFrame(nullptr);
        platform::log("JNI: class %s went away before its native %s ran", className.c_str(), name.c_str());
        return false;
    }
    callNativeFn(fn, env, cls, kinds, args.data(), 0);
    // An exception left by the native ends here, in the log; left pending, it would be blamed on
    // the next JNI call of this thread.
    if (ts->pending) {
        platform::log("JNI: native %s.%s returned with exception %s: %s", className.c_str(), name.c_str(),
            ts->pending->className.c_str(), ts->pending->text.c_str());
        ts->pending.reset();
    }
    env->PopLocalFrame(nullptr);
    return true;
}

jstring Jvm::newString(JNIEnv* env, std::string_view utf8)
{
    if (!env) {
        return nullptr;
    }
    std::string text(utf8);
    // Bad bytes are replaced without a report, unlike in NewStringUTF. Taking a string_view also
    // lets text with zero bytes inside come through whole.
    Charset::sanitizeUtf8(text);
    return static_cast<jstring>(newLocal(stateOf(env), makeString(std::move(text))));
}

std::optional<std::string> Jvm::stringValue(jobject obj)
{
    // Needs no env, but the thread must be attached; otherwise the answer is nullopt, the same as
    // for null or an object that is not a string.
    ThreadState* ts = currentThread();
    if (!obj || !ts) {
        return std::nullopt;
    }
    ObjectPtr o = resolve(ts, obj, "stringValue");
    if (!o || o->kind != Kind::String) {
        return std::nullopt;
    }
    return o->text;
}

void Jvm::throwNew(JNIEnv* env, const std::string& className, const std::string& message)
{
    if (ThreadState* ts = stateOf(env)) {
        setPending(ts, className, message);
    }
}

std::string Jvm::pendingException()
{
    // Reads the exception as "class: message" without clearing it or making a reference. Empty
    // when none is pending or the thread is not attached.
    ThreadState* ts = currentThread();
    if (!ts || !ts->pending) {
        return {};
    }
    return ts->pending->className + ": " + ts->pending->text;
}

JniStats Jvm::stats()
{
    Vm& v = vm();
    // One lock for the table figures, so they belong to the same moment. Local references are
    // counted by walking the handles, which costs time in proportion to their number; globals have
    // a running counter.
    std::lock_guard<std::mutex> lock(v.mutex);
    JniStats s;
    for (const auto& [ref, h] : v.handles) {
        s.localRefs += h.kind == RefKind::Local ? 1 : 0;
    }
    s.globalRefs = v.globalRefs;
    s.openStringChars = v.openChars.size();
    s.openArrayElements = v.openArrays.size();
    s.attachedThreads = v.threads.size();
    s.misuses = v.misuses.load();
    return s;
}

} // namespace platform
