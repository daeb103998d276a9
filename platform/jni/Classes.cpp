// Classes and method lookup: FindClass, GetObjectClass, IsSameObject and the
// method IDs. A failed lookup leaves NoClassDefFoundError or NoSuchMethodError
// pending, as Java does.
#include "platform/jni/VmState.h"

namespace platform::detail {

// Turns class names into class references, and method names with signatures into method IDs.
// classObject keeps a single Object per name in classObjects, so separate references to one class
// resolve to the same pointer. FindClass and GetObjectClass wrap that Object in a fresh local
// reference; lookupMethod goes the other way, from a reference to its className and on into the
// classes table. classObject takes no lock itself, so its callers hold the VM mutex.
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

} // namespace platform::detail

using namespace platform::detail;

jclass JNIEnv::FindClass(const char* name)
{
    ThreadState* ts = enter(m_state, "FindClass");
    std::string n = name ? name : "";
    std::lock_guard<std::mutex> lock(vm().mutex);
    // This test has to come first, because classObject would create an Object for a name that was
    // never defined.
    if (!vm().classes.count(n)) {
        setPending(ts, "java/lang/NoClassDefFoundError", n);
        return nullptr;
    }
    return static_cast<jclass>(newLocalLocked(ts, classObject(n)));
}

jclass JNIEnv::GetObjectClass(jobject obj)
{
    ThreadState* ts = enter(m_state, "GetObjectClass");
    // resolve locks the VM mutex itself, so it must run before the lock below; a std::mutex cannot
    // be locked twice by one thread.
    ObjectPtr o = resolve(ts, obj, "GetObjectClass");
    if (!o) {
        misuse("GetObjectClass: null object");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    return static_cast<jclass>(newLocalLocked(ts, classObject(o->kind == Kind::Class ? "java/lang/Class" : o->className)));
}

jboolean JNIEnv::IsSameObject(jobject a, jobject b)
{
    ThreadState* ts = enter(m_state, "IsSameObject", true);
    // Compares the Objects behind the references, not the handles, so a local and a global
    // reference to one object are equal, and so are two nulls.
    return resolve(ts, a, "IsSameObject") == resolve(ts, b, "IsSameObject") ? JNI_TRUE : JNI_FALSE;
}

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
        // A method found with the wrong staticness counts as missing and falls through to the
        // error.
        if (mit != cit->second.methods.end() && mit->second->isStatic == wantStatic) {
            return reinterpret_cast<jmethodID>(mit->second);
        }
    }
    // For a static "run" with "()V" on class a/B the text reads: no static method "La/B;.run()V".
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
