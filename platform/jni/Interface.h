#pragma once
// The JNI interface the game codes against: the C-level types (jint, jclass,
// jvalue, ...), JNIEnv with its call families and JavaVM. The names are global
// because game code spells them that way.
#include <cstdarg>
#include <cstdint>

// ---- primitive types ---------------------------------------------------------
using jboolean = uint8_t;
using jbyte = int8_t;
using jchar = uint16_t;
using jshort = int16_t;
using jint = int32_t;
using jlong = int64_t;
using jfloat = float;
using jdouble = double;
using jsize = jint;

constexpr jboolean JNI_FALSE = 0;
constexpr jboolean JNI_TRUE = 1;

constexpr jint JNI_OK = 0;
constexpr jint JNI_ERR = -1;
constexpr jint JNI_EDETACHED = -2;
constexpr jint JNI_EVERSION = -3;

constexpr jint JNI_COMMIT = 1; // ReleaseByteArrayElements: copy back, keep the buffer
constexpr jint JNI_ABORT = 2;  // ReleaseByteArrayElements: free without copying back

constexpr jint JNI_VERSION_1_4 = 0x00010004;
constexpr jint JNI_VERSION_1_6 = 0x00010006;

#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL

// ---- reference types (opaque; only pointers to them are handed out) -------
class _jobject {
protected:
    _jobject() = default;
};
class _jclass : public _jobject {};
class _jstring : public _jobject {};
class _jthrowable : public _jobject {};
class _jarray : public _jobject {};
class _jbyteArray : public _jarray {};

using jobject = _jobject*;
using jclass = _jclass*;
using jstring = _jstring*;
using jthrowable = _jthrowable*;
using jarray = _jarray*;
using jbyteArray = _jbyteArray*;

struct _jmethodID;
using jmethodID = _jmethodID*;

union jvalue {
    jboolean z;
    jbyte b;
    jchar c;
    jshort s;
    jint i;
    jlong j;
    jfloat f;
    jdouble d;
    jobject l;
};

struct JNINativeMethod {
    const char* name;
    const char* signature;
    void* fnPtr;
};

struct JavaVM;
namespace platform {
class Jvm;
namespace detail {
struct ThreadState;
}
} // namespace platform

// The per-thread interface. Only valid on the thread it was handed to.
struct JNIEnv {
    JNIEnv(const JNIEnv&) = delete;
    JNIEnv& operator=(const JNIEnv&) = delete;

    jint GetVersion();
    jint GetJavaVM(JavaVM** vm);

    // Classes and methods. A failed lookup returns null with a pending
    // NoClassDefFoundError / NoSuchMethodError, as Java does.
    jclass FindClass(const char* name);
    jclass GetObjectClass(jobject obj);
    jboolean IsSameObject(jobject a, jobject b);
    jmethodID GetStaticMethodID(jclass cls, const char* name, const char* signature);
    jmethodID GetMethodID(jclass cls, const char* name, const char* signature);

    // Static calls; arguments follow the method's signature (varargs use the
    // C promotions: jboolean/jint as int, jfloat as double).
    void CallStaticVoidMethod(jclass cls, jmethodID m, ...);
    void CallStaticVoidMethodV(jclass cls, jmethodID m, va_list args);
    void CallStaticVoidMethodA(jclass cls, jmethodID m, const jvalue* args);
    jboolean CallStaticBooleanMethod(jclass cls, jmethodID m, ...);
    jboolean CallStaticBooleanMethodV(jclass cls, jmethodID m, va_list args);
    jboolean CallStaticBooleanMethodA(jclass cls, jmethodID m, const jvalue* args);
    jint CallStaticIntMethod(jclass cls, jmethodID m, ...);
    jint CallStaticIntMethodV(jclass cls, jmethodID m, va_list args);
    jint CallStaticIntMethodA(jclass cls, jmethodID m, const jvalue* args);
    jlong CallStaticLongMethod(jclass cls, jmethodID m, ...);
    jlong CallStaticLongMethodV(jclass cls, jmethodID m, va_list args);
    jlong CallStaticLongMethodA(jclass cls, jmethodID m, const jvalue* args);
    jfloat CallStaticFloatMethod(jclass cls, jmethodID m, ...);
    jfloat CallStaticFloatMethodV(jclass cls, jmethodID m, va_list args);
    jfloat CallStaticFloatMethodA(jclass cls, jmethodID m, const jvalue* args);
    jdouble CallStaticDoubleMethod(jclass cls, jmethodID m, ...);
    jdouble CallStaticDoubleMethodV(jclass cls, jmethodID m, va_list args);
    jdouble CallStaticDoubleMethodA(jclass cls, jmethodID m, const jvalue* args);
    jobject CallStaticObjectMethod(jclass cls, jmethodID m, ...);
    jobject CallStaticObjectMethodV(jclass cls, jmethodID m, va_list args);
    jobject CallStaticObjectMethodA(jclass cls, jmethodID m, const jvalue* args);

    // Instance calls (java/lang/String's methods are the ones the VM knows).
    void CallVoidMethod(jobject obj, jmethodID m, ...);
    void CallVoidMethodV(jobject obj, jmethodID m, va_list args);
    void CallVoidMethodA(jobject obj, jmethodID m, const jvalue* args);
    jboolean CallBooleanMethod(jobject obj, jmethodID m, ...);
    jboolean CallBooleanMethodV(jobject obj, jmethodID m, va_list args);
    jboolean CallBooleanMethodA(jobject obj, jmethodID m, const jvalue* args);
    jint CallIntMethod(jobject obj, jmethodID m, ...);
    jint CallIntMethodV(jobject obj, jmethodID m, va_list args);
    jint CallIntMethodA(jobject obj, jmethodID m, const jvalue* args);
    jobject CallObjectMethod(jobject obj, jmethodID m, ...);
    jobject CallObjectMethodV(jobject obj, jmethodID m, va_list args);
    jobject CallObjectMethodA(jobject obj, jmethodID m, const jvalue* args);
    // Constructors ("<init>"); the VM knows String(byte[], String) and String(byte[]).
    jobject NewObject(jclass cls, jmethodID m, ...);
    jobject NewObjectV(jclass cls, jmethodID m, va_list args);
    jobject NewObjectA(jclass cls, jmethodID m, const jvalue* args);

    // Strings. Texts cross as UTF-8; invalid input bytes become U+FFFD.
    jstring NewStringUTF(const char* utf8);
    jsize GetStringLength(jstring s);    // UTF-16 units
    jsize GetStringUTFLength(jstring s); // bytes
    const char* GetStringUTFChars(jstring s, jboolean* isCopy);
    void ReleaseStringUTFChars(jstring s, const char* chars);

    // Byte arrays.
    jsize GetArrayLength(jarray a);
    jbyteArray NewByteArray(jsize length);
    jbyte* GetByteArrayElements(jbyteArray a, jboolean* isCopy);
    void ReleaseByteArrayElements(jbyteArray a, jbyte* elems, jint mode);
    void GetByteArrayRegion(jbyteArray a, jsize start, jsize len, jbyte* buf);
    void SetByteArrayRegion(jbyteArray a, jsize start, jsize len, const jbyte* buf);

    // References.
    jobject NewLocalRef(jobject obj);
    void DeleteLocalRef(jobject obj);
    jobject NewGlobalRef(jobject obj);
    void DeleteGlobalRef(jobject obj);
    jint PushLocalFrame(jint capacity);
    jobject PopLocalFrame(jobject result);
    jint EnsureLocalCapacity(jint capacity);

    // Exceptions.
    jint Throw(jthrowable t);
    jint ThrowNew(jclass cls, const char* message);
    jthrowable ExceptionOccurred();
    void ExceptionDescribe(); // logs the pending exception and clears it
    void ExceptionClear();
    jboolean ExceptionCheck();

    // Native methods: binds C functions to a class's declared native methods.
    jint RegisterNatives(jclass cls, const JNINativeMethod* methods, jint count);
    jint UnregisterNatives(jclass cls);

private:
    friend struct platform::detail::ThreadState;
    friend class platform::Jvm;
    explicit JNIEnv(platform::detail::ThreadState* state) : m_state(state) {}
    platform::detail::ThreadState* m_state;
};

// The VM: attach threads and get their JNIEnv.
struct JavaVM {
    JavaVM(const JavaVM&) = delete;
    JavaVM& operator=(const JavaVM&) = delete;

    jint AttachCurrentThread(JNIEnv** env, void* args);
    jint AttachCurrentThreadAsDaemon(JNIEnv** env, void* args);
    jint DetachCurrentThread();
    // JNI_EDETACHED when the calling thread is not attached.
    jint GetEnv(void** env, jint version);

private:
    friend struct JavaVMAccess;
    JavaVM() = default;
};
