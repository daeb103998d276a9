#pragma once
// Our JNI: the types and calls the game uses to talk to its Java side, served by
// an in-process stand-in VM. The C-level names (JNIEnv, jclass, jstring, ...)
// are global because game code spells them that way; our helpers live in
// namespace platform.
//
// The VM keeps a table of live references so that misuse shows up as a log
// line instead of a crash: a deleted or foreign reference reads as null, and
// platform::Jvm::stats() counts live local references for leak checks.
//
// The parts, in platform/jni/: Interface.h (types, JNIEnv, JavaVM),
// JniHelper.h (the engine's lookup service), Jvm.h (the VM's Java-facing
// side) and JavaSignature.h (signatures taken apart).
#include "platform/jni/Interface.h"
#include "platform/jni/JavaSignature.h"
#include "platform/jni/JniHelper.h"
#include "platform/jni/Jvm.h"
