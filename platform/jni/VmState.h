#pragma once
// Inside the stand-in VM: the objects Java holds, the table of live
// references, the per-thread state behind each JNIEnv, and the classes with
// their methods. Shared by the files of platform/jni/ only.
//
// One mutex guards the VM; Java method bodies and natives run without it.
#include "platform/Jni.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct JavaVMAccess {
    static JavaVM* make() { return new JavaVM; }
};

namespace platform::detail {

enum class Kind { Class, String, ByteArray, Throwable };

struct Object {
    Kind kind;
    std::string className; // Class: the class it stands for; otherwise the object's own class
    std::string text;      // String: content (UTF-8); Throwable: message
    std::vector<jbyte> bytes;
};
using ObjectPtr = std::shared_ptr<Object>;

enum class RefKind { Local, Global };

struct Handle {
    ObjectPtr obj;
    RefKind kind;
    ThreadState* owner; // locals only
};

struct MethodRecord {
    std::string className;
    std::string name;
    std::string signature;
    JavaSignature sig;
    bool isStatic = true;
    Jvm::MethodBody body;
    bool alive = true;
};

struct ClassRecord {
    std::map<std::pair<std::string, std::string>, MethodRecord*> methods;
    std::map<std::string, std::string> natives; // name -> signature
};

struct ThreadState {
    ThreadState() : env(this) {}
    JNIEnv env;
    std::thread::id thread = std::this_thread::get_id();
    std::vector<std::vector<_jobject*>> frames{1};
    ObjectPtr pending;
};

struct Vm {
    std::mutex mutex;
    std::unordered_map<_jobject*, Handle> handles;
    std::unordered_set<ThreadState*> threads;
    std::map<std::string, ClassRecord> classes;
    std::map<std::string, ObjectPtr> classObjects; // one per class name, so IsSameObject holds
    std::vector<std::unique_ptr<MethodRecord>> allMethods; // never shrinks: old method IDs stay safe
    std::unordered_set<const MethodRecord*> methodSet;
    std::map<std::pair<std::string, std::string>, void*> natives;
    std::unordered_set<const char*> openChars;
    std::unordered_map<jbyte*, ObjectPtr> openArrays;
    size_t globalRefs = 0;
    std::atomic<size_t> misuses{0};
    JavaVM* javaVm = JavaVMAccess::make();
};

// ---- the VM and its threads (Vm.cpp) -------------------------------------------
Vm& vm();
// Counts a misuse and logs it with a "JNI: " prefix.
void misuse(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
ThreadState* currentThread();
ThreadState* attach();
void detach();
// Entry check of every JNIEnv call: the env belongs to the calling thread.
ThreadState* enter(ThreadState* ts, const char* fn, bool allowedWithPending = false);
// The state behind `env`, which must be the calling thread's.
ThreadState* stateOf(JNIEnv* env);

// ---- references (References.cpp) ----------------------------------------------
_jobject* allocateHandle(Kind kind);
// Caller holds the VM lock.
_jobject* newLocalLocked(ThreadState* ts, ObjectPtr obj);
_jobject* newLocal(ThreadState* ts, ObjectPtr obj);
// Caller holds the VM lock.
void eraseHandleLocked(_jobject* ref);
// Caller holds the VM lock.
void popFrameLocked(ThreadState* ts);
// The object behind a reference; null (and a misuse) for a dead one.
ObjectPtr resolve(ThreadState* ts, jobject ref, const char* fn);

// ---- objects (Classes.cpp, Strings.cpp, ByteArrays.cpp, Exceptions.cpp) ----------
// The one Class object of a name. Caller holds the VM lock.
ObjectPtr classObject(const std::string& name);
ObjectPtr makeString(std::string text);
ObjectPtr makeBytes(std::string_view data);
void setPending(ThreadState* ts, const std::string& className, const std::string& message);

// ---- signatures (JavaSignature.cpp) -----------------------------------------------
// The kind a type passes as: its letter, or 'L' for objects and arrays ('?' for none).
char category(const std::string& type);

// ---- the classes java/lang brings (Builtins.cpp) ------------------------------------
void defineBuiltins(Vm& vm);

} // namespace platform::detail
