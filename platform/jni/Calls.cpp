// The call families of JNIEnv: static, instance and constructor calls, each
// return kind in its varargs, va_list and jvalue-array forms, all through one
// checked invoke that runs the Java body without the VM lock held.
#include "platform/jni/VmState.h"

namespace platform::detail {

// Turns an ID back into its record. The pointer is only compared against methodSet before anything
// reads through it, so a made-up ID is reported instead of followed. The callers pass a null
// result on to invoke, which then returns zero.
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

// Pulls the arguments off a va_list in signature order. Nothing in the list says how many values
// were passed or of which type, so the signature decides both, and a caller whose arguments differ
// from it makes the reads wrong from that point on. For "(ZF)V" it reads an int into z and then a
// double into f.
std::vector<jvalue> readVarargs(const MethodRecord& m, va_list ap)
{
    std::vector<jvalue> out(m.sig.args.size());
    for (size_t i = 0; i < out.size(); ++i) {
        switch (category(m.sig.args[i])) {
        // C varargs promote boolean, byte, char and short to int, and float to double, so these
        // must be fetched in the wider type and narrowed.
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

// Names a return kind for the mismatch message only. Byte, char and short all read as "other".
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
    jvalue none{};
    // Writing j clears the full eight bytes, so whichever member a caller reads from this value
    // gives 0, false or null.
    none.j = 0;
    if (!m) {
        return none;
    }
    // Both flags must match the record. NewObject asks for a non-static "<init>", so a constructor
    // cannot run through CallVoidMethod, nor an ordinary method through NewObject.
    if (m->isStatic != wantStatic || (m->name == "<init>") != wantCtor) {
        misuse("%s: %s.%s%s is %s", fn, m->className.c_str(), m->name.c_str(), m->signature.c_str(),
            m->name == "<init>" ? "a constructor" : (m->isStatic ? "static" : "an instance method"));
        return none;
    }
    if (!m->alive) {
        misuse("%s: %s.%s%s no longer exists", fn, m->className.c_str(), m->name.c_str(), m->signature.c_str());
        return none;
    }
    // Guards the union: the caller reads one fixed member, which has a meaningful value only if
    // the body filled that same member. CallObjectMethod on String.length is stopped because 'I'
    // is not 'L', while CallVoidMethod may call it and the int is dropped.
    if (want != 'V' && category(m->sig.ret) != want) {
        misuse("%s: %s.%s%s returns %s, not %s", fn, m->className.c_str(), m->name.c_str(), m->signature.c_str(),
            kindName(category(m->sig.ret)), kindName(want));
        return none;
    }
    // Holding self keeps the target alive through the body, even if the body deletes the reference
    // it came by.
    ObjectPtr self = resolve(ts, target, fn);
    if (!self) {
        // A missing class is a mistake in the native caller and is logged; a null object is what
        // Java itself answers with NullPointerException, so that becomes the pending exception for
        // the caller to find.
        if (wantStatic || wantCtor) {
            misuse("%s: no class given for %s.%s", fn, m->className.c_str(), m->name.c_str());
        } else {
            setPending(ts, "java/lang/NullPointerException",
                "Attempt to invoke " + m->className + "." + m->name + " on a null object reference");
        }
        return none;
    }
    if ((wantStatic || wantCtor) && (self->kind != Kind::Class || self->className != m->className)) {
        misuse("%s: method of %s called through another class", fn, m->className.c_str());
    }
    // The length comes from the signature, so args must hold at least that many values; with no
    // parameters it may be null. Working on a copy leaves the caller's array as it was when a dead
    // reference is replaced.
    std::vector<jvalue> checked(args, args + m->sig.args.size());
    for (size_t i = 0; i < checked.size(); ++i) {
        if (category(m->sig.args[i]) == 'L' && checked[i].l && !resolve(ts, checked[i].l, fn)) {
            checked[i].l = nullptr; // an invalid reference reaches Java as null
        }
    }
    // The body is free to call JNIEnv functions that lock vm().mutex themselves, and one thread
    // cannot lock a std::mutex twice, so holding it here would hang. The body gets the original
    // target reference, which for static and constructor calls is the class. A method without a
    // body gives zero.
    jvalue result = m->body ? m->body(&ts->env, target, checked.data()) : none;
    // With an exception pending the result has no meaning, so callers see zero or null and must
    // check for the exception to tell that from a real 0.
    if (ts->pending) {
        return none;
    }
    // Constructors are asked for as 'V' too, but their new object in r.l has to survive, hence the
    // extra test.
    return (want == 'V' && !wantCtor) ? none : result;
}

} // namespace platform::detail

using namespace platform::detail;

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

// No result is read here, so the varargs form can hand its list to the V form and still reach
// va_end. The list must not be read again after that call, since fetching arguments advances it.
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

// Each use defines three member functions. In the families with a result, the kind letter and the
// member expression must agree: invoke compares only the letter with the signature, so 'I' paired
// with r.j would pass the check and read the wrong member. Booleans are reduced to JNI_TRUE or
// JNI_FALSE because a body may leave another nonzero value in r.z.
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
