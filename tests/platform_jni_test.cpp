/*
 * Drives the platform's JNI layer through JNIEnv calls against a small Java class whose method
 * bodies are C++ lambdas. The fixture defines that class, gets the thread's env, clears any
 * pending exception and then takes a snapshot of the VM's counters. Leak checks compare later
 * counts with that snapshot and not with zero, because the VM's state outlives a single test.
 * Refusals show up as log text, so a LogCapture has to be opened before the call expected to log.
 * Charset conversion and signature parsing need no env and are tested without the fixture.
 */
#include "platform/Charset.h"
#include "platform/Jni.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using platform::Jvm;
using platform::JniHelper;
using platform::MethodInfo;

constexpr const char* kProbe = "test/Probe";

// A small Java class for exercising the VM itself.
void defineProbe()
{
    // A method entry is name, signature, static flag and body. The second list declares onEvent
    // with no body, so calling it fails until RegisterNatives supplies a function.
    Jvm::defineClass(kProbe,
        {
            {"describe", "(Ljava/lang/String;IZJD)Ljava/lang/String;", true,
                [](JNIEnv* env, jobject, const jvalue* a) {
                    // Each jvalue is a union, so the member read must match the signature at that
                    // position: l, i, z, j, d for String, I, Z, J, D. A null string prints as
                    // "null", and to_string gives a double six decimals, so 0.5 becomes
                    // "0.500000".
                    std::string s = Jvm::stringValue(a[0].l).value_or("null") + "|" + std::to_string(a[1].i) + "|"
                        + (a[2].z ? "true" : "false") + "|" + std::to_string(a[3].j) + "|" + std::to_string(a[4].d);
                    jvalue r{};
                    // The new local reference becomes the call's result, and the caller has to
                    // delete it.
                    r.l = Jvm::newString(env, s);
                    return r;
                }},
            {"twice", "(I)I", true,
                [](JNIEnv*, jobject, const jvalue* a) {
                    jvalue r{};
                    r.i = a[0].i * 2;
                    return r;
                }},
            {"fail", "()Z", true,
                [](JNIEnv* env, jobject, const jvalue*) {
                    // Throwing only marks the exception as pending; the C++ body runs on and still
                    // has to return a value.
                    Jvm::throwNew(env, "java/lang/IllegalStateException", "not now");
                    jvalue r{};
                    r.z = JNI_TRUE; // ignored: a throwing method returns nothing
                    return r;
                }},
        },
        {{"onEvent", "(Ljava/lang/String;I)V"}});
}

class Jni : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class must exist before a test looks it up, and it is defined before the snapshot so
        // that nothing this step does counts against the test.
        defineProbe();
        env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        // An exception left by an earlier test would make this test's first call count as made
        // with one pending.
        env->ExceptionClear();
        // Taken last, so that attaching the thread and clearing the exception are already part of
        // the baseline.
        before = Jvm::stats();
    }
    void TearDown() override
    {
        // A native bound in one test would otherwise stay bound, and the check that an
        // unregistered native is refused depends on starting unbound.
        Jvm::unbindNatives(kProbe);
    }
    size_t liveLocals() const { return Jvm::stats().localRefs; }

    JNIEnv* env = nullptr;
    platform::JniStats before;
};

TEST_F(Jni, StaticMethodLookupFindsOnlyExactNameAndSignature)
{
    struct Case {
        const char* cls;
        const char* method;
        const char* sig;
        bool found;
        // Part of the expected log text; null for rows that succeed, where it is not read.
        const char* logged;
    };
    const Case cases[] = {
        {kProbe, "twice", "(I)I", true, nullptr},
        {"test.Probe", "twice", "(I)I", true, nullptr}, // dotted names are accepted
        {kProbe, "twice", "(J)I", false, "static method twice(J)I not found in test/Probe"},
        {kProbe, "thrice", "(I)I", false, "static method thrice(I)I not found"},
        {"test/Absent", "twice", "(I)I", false, "class test/Absent not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.sig);
        // One capture per row, so a message logged for an earlier row cannot satisfy a later one.
        platform::LogCapture cap;
        MethodInfo info;
        EXPECT_EQ(JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.sig), c.found);
        if (c.found) {
            // Stops here on failure, since the call below would otherwise use a null method ID.
            ASSERT_NE(info.methodID, nullptr);
            EXPECT_EQ(info.env, env);
            EXPECT_EQ(info.env->CallStaticIntMethod(info.classID, info.methodID, 21), 42);
            // A successful lookup hands the caller a local reference to the class; the method ID
            // is no reference and is not freed.
            info.env->DeleteLocalRef(info.classID);
        } else {
            // This holds even when the class was found and only the method was missing, so a
            // failed lookup leaves the caller nothing to free.
            EXPECT_EQ(info.classID, nullptr);
            EXPECT_TRUE(cap.contains(c.logged)) << c.logged;
        }
        // Neither outcome leaves a reference or an exception behind.
        EXPECT_EQ(liveLocals(), before.localRefs);
        EXPECT_FALSE(env->ExceptionCheck());
    }
}

TEST_F(Jni, VarargsArrayAndVaListCallsPassTheSameArguments)
{
    MethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kProbe, "describe", "(Ljava/lang/String;IZJD)Ljava/lang/String;"));
    jstring name = env->NewStringUTF("abc");
    // The C promotions: jboolean travels as int, so a value like 2 must still read as true.
    auto viaVarargs = static_cast<jstring>(
        env->CallStaticObjectMethod(info.classID, info.methodID, name, -7, static_cast<jboolean>(2), jlong{1} << 40, 0.5));
    // One slot per parameter in signature order; the class is passed separately and takes no slot.
    jvalue args[5];
    args[0].l = name;
    args[1].i = -7;
    args[2].z = JNI_TRUE;
    // 2^40 is 1099511627776, which does not fit in 32 bits, so a long cut to an int on either path
    // would show in the text. The jlong operand matters too: shifting a plain int by 40 is
    // undefined.
    args[3].j = jlong{1} << 40;
    args[4].d = 0.5;
    auto viaArray = static_cast<jstring>(env->CallStaticObjectMethodA(info.classID, info.methodID, args));
    const std::string want = "abc|-7|true|1099511627776|0.500000";
    EXPECT_EQ(JniHelper::jstring2string(viaVarargs), want);
    EXPECT_EQ(JniHelper::jstring2string(viaArray), want);
    // Four references are live here: both results, the argument string and the class.
    for (jobject r : {static_cast<jobject>(viaVarargs), static_cast<jobject>(viaArray), static_cast<jobject>(name),
             static_cast<jobject>(info.classID)}) {
        env->DeleteLocalRef(r);
    }
    EXPECT_EQ(liveLocals(), before.localRefs);
}

TEST_F(Jni, WrongCallKindIsRefusedWithALogLine)
{
    MethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kProbe, "twice", "(I)I"));
    platform::LogCapture cap;
    // The method would return 6 for 3. A refused call gives the zero value of the requested type,
    // so 6 is not converted to true.
    EXPECT_EQ(env->CallStaticBooleanMethod(info.classID, info.methodID, 3), JNI_FALSE);
    EXPECT_TRUE(cap.contains("returns int, not boolean"));
    EXPECT_EQ(env->CallIntMethod(info.classID, info.methodID, 3), 0);
    EXPECT_TRUE(cap.contains("is static"));
    // A void call of a typed method is fine (the result is dropped).
    size_t misuses = Jvm::stats().misuses;
    env->CallStaticVoidMethod(info.classID, info.methodID, 3);
    EXPECT_EQ(Jvm::stats().misuses, misuses);
    env->DeleteLocalRef(info.classID);
}

TEST_F(Jni, LocalReferencesAreCountedAndMisuseIsHarmless)
{
    MethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kProbe, "twice", "(I)I"));
    jstring s = env->NewStringUTF("kept");
    EXPECT_EQ(liveLocals(), before.localRefs + 2); // the class and the string
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(info.classID);
    EXPECT_EQ(liveLocals(), before.localRefs);

    platform::LogCapture cap;
    // Nothing is created after the first delete, so s cannot have come to name a newer reference.
    // JNI itself leaves the use of a deleted reference undefined; being logged and ignored is this
    // VM's own rule.
    env->DeleteLocalRef(s); // twice
    EXPECT_TRUE(cap.contains("is not a live local reference"));
    EXPECT_EQ(env->GetStringUTFLength(s), 0); // a dead reference reads as nothing
    EXPECT_TRUE(cap.contains("invalid reference"));
    EXPECT_GT(Jvm::stats().misuses, before.misuses);

    // A frame frees everything made inside it, except the one result handed out.
    ASSERT_EQ(env->PushLocalFrame(4), JNI_OK);
    env->NewStringUTF("a");
    jstring out = env->NewStringUTF("b");
    // The old handle out dies with the frame, and kept is a reference to the same string in the
    // outer frame. Two strings were made and one survives, hence the count of one more.
    jobject kept = env->PopLocalFrame(out);
    EXPECT_EQ(liveLocals(), before.localRefs + 1);
    EXPECT_EQ(JniHelper::jstring2string(static_cast<jstring>(kept)), "b");
    env->DeleteLocalRef(kept);

    // Global references have a counter of their own and are freed by their own call, so the local
    // count says nothing about them.
    jobject global = env->NewGlobalRef(env->NewStringUTF("g"));
    EXPECT_EQ(Jvm::stats().globalRefs, before.globalRefs + 1);
    env->DeleteGlobalRef(global);
    EXPECT_EQ(Jvm::stats().globalRefs, before.globalRefs);
    env->DeleteLocalRef(env->ExceptionOccurred()); // null: nothing pending
}

TEST_F(Jni, StringCharsAndByteElementsMustBeReleased)
{
    jstring s = env->NewStringUTF("h\xC3\xA9llo");
    jboolean isCopy = JNI_FALSE;
    const char* chars = env->GetStringUTFChars(s, &isCopy);
    ASSERT_NE(chars, nullptr);
    EXPECT_STREQ(chars, "h\xC3\xA9llo");
    EXPECT_EQ(Jvm::stats().openStringChars, before.openStringChars + 1);
    env->ReleaseStringUTFChars(s, chars);
    EXPECT_EQ(Jvm::stats().openStringChars, before.openStringChars);

    jbyteArray a = env->NewByteArray(3);
    // The elements are edited in a buffer, and the array sees a change only when the release mode
    // copies it back.
    jbyte* e = env->GetByteArrayElements(a, nullptr);
    e[1] = 9;
    env->ReleaseByteArrayElements(a, e, JNI_ABORT); // thrown away
    // Filled with ones because a new Java array holds zeros: reading 0 at index 1 proves both that
    // the region was copied and that the aborted 9 was dropped.
    jbyte got[3] = {1, 1, 1};
    env->GetByteArrayRegion(a, 0, 3, got);
    EXPECT_EQ(got[1], 0);
    e = env->GetByteArrayElements(a, nullptr);
    e[1] = 9;
    env->ReleaseByteArrayElements(a, e, 0); // copied back
    env->GetByteArrayRegion(a, 0, 3, got);
    EXPECT_EQ(got[1], 9);
    EXPECT_EQ(Jvm::stats().openArrayElements, before.openArrayElements);

    // Start 2 plus length 5 ends at 7 in an array of 3. The range must be refused before anything
    // is copied, because got has room for only three bytes.
    env->GetByteArrayRegion(a, 2, 5, got);
    EXPECT_TRUE(env->ExceptionCheck());
    env->ExceptionClear();
    env->DeleteLocalRef(a);
    env->DeleteLocalRef(s);
}

TEST_F(Jni, NewStringUtfRepairsBadBytesAndCountsUtf16Units)
{
    platform::LogCapture cap;
    // The literal is split because a hex escape takes as many hex digits as follow, and the letter
    // b is one.
    jstring bad = env->NewStringUTF("a\xFF" "b");
    // The single bad byte becomes U+FFFD, which is EF BF BD in UTF-8, and its neighbours are kept.
    EXPECT_EQ(JniHelper::jstring2string(bad), "a\xEF\xBF\xBD" "b");
    EXPECT_TRUE(cap.contains("not valid UTF-8"));
    jstring mixed = env->NewStringUTF("\xE4\xB8\xAD" "x\xF0\x9F\x98\x80"); // CJK, ASCII, one astral character
    // One unit for the CJK character, one for x and a surrogate pair for the last: 1 + 1 + 2 = 4.
    EXPECT_EQ(env->GetStringLength(mixed), 4);
    // 3 + 1 + 4 = 8 bytes of standard UTF-8. Java's modified UTF-8 would write the surrogate pair
    // as two three-byte sequences and give 10.
    EXPECT_EQ(env->GetStringUTFLength(mixed), 8);
    EXPECT_EQ(env->NewStringUTF(nullptr), nullptr);
    env->DeleteLocalRef(bad);
    env->DeleteLocalRef(mixed);
}

TEST_F(Jni, ThrowingMethodLeavesExceptionPendingUntilCleared)
{
    MethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kProbe, "fail", "()Z"));
    // The body set its result to true, so false here shows that the value of a throwing method is
    // discarded.
    EXPECT_EQ(env->CallStaticBooleanMethod(info.classID, info.methodID), JNI_FALSE);
    ASSERT_TRUE(env->ExceptionCheck());
    // This returns a new local reference and leaves the exception pending, so the throwable has to
    // be deleted as well as cleared.
    jthrowable t = env->ExceptionOccurred();
    jclass tc = env->GetObjectClass(t);
    jclass expected = env->FindClass("java/lang/IllegalStateException");
    // Two references to one class may be different handles, so they are compared through the VM
    // and not with ==.
    EXPECT_TRUE(env->IsSameObject(tc, expected));
    EXPECT_EQ(Jvm::pendingException(), "java/lang/IllegalStateException: not now");
    {
        platform::LogCapture cap;
        env->CallStaticIntMethod(info.classID, info.methodID); // calling on with it pending is misuse
        EXPECT_TRUE(cap.contains("called with an exception pending"));
    }
    {
        platform::LogCapture cap;
        env->ExceptionDescribe(); // logs and clears
        EXPECT_TRUE(cap.contains("java/lang/IllegalStateException: not now"));
    }
    EXPECT_FALSE(env->ExceptionCheck());

    // A lookup does not trip over an exception an earlier call left behind.
    env->CallStaticBooleanMethod(info.classID, info.methodID);
    platform::LogCapture cap;
    MethodInfo again;
    // The lookup clears the old exception before it searches, so a caller that needs to know about
    // a failed call must check for it before the next lookup.
    EXPECT_TRUE(JniHelper::getStaticMethodInfo(again, kProbe, "twice", "(I)I"));
    EXPECT_TRUE(cap.contains("clearing a Java exception left pending"));
    EXPECT_FALSE(env->ExceptionCheck());
    for (jobject r : {static_cast<jobject>(t), static_cast<jobject>(tc), static_cast<jobject>(expected),
             static_cast<jobject>(info.classID), static_cast<jobject>(again.classID)}) {
        env->DeleteLocalRef(r);
    }
    EXPECT_EQ(liveLocals(), before.localRefs);
}

// The conversion a native entry point does: String.getBytes(charset) into a C buffer.
std::string bytesOf(JNIEnv* env, jstring s, const char* charset)
{
    jclass strClass = env->FindClass("java/lang/String");
    jmethodID getBytes = env->GetMethodID(strClass, "getBytes", "(Ljava/lang/String;)[B");
    jstring cs = env->NewStringUTF(charset);
    // An unknown charset throws and gives null here. The function then returns an empty string
    // with the exception still pending, so a caller tells failure from an empty text by
    // ExceptionCheck.
    auto arr = static_cast<jbyteArray>(env->CallObjectMethod(s, getBytes, cs));
    std::string out;
    if (arr) {
        jsize len = env->GetArrayLength(arr);
        jbyte* b = env->GetByteArrayElements(arr, nullptr);
        // Copied by length because a Java byte array has no terminating zero, and before the
        // release because b is invalid afterwards.
        out.assign(reinterpret_cast<const char*>(b), static_cast<size_t>(len));
        env->ReleaseByteArrayElements(arr, b, 0);
        env->DeleteLocalRef(arr);
    }
    env->DeleteLocalRef(cs);
    env->DeleteLocalRef(strClass);
    return out;
}

TEST_F(Jni, StringGetBytesAndBackInGb2312)
{
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87"; // 中文
    jstring s = env->NewStringUTF(chinese.c_str());
    std::string gb = bytesOf(env, s, "GB2312");
    // Each character is three bytes in UTF-8 and two in GB2312: D6 D0, then CE C4.
    EXPECT_EQ(gb, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(bytesOf(env, s, "UTF-8"), chinese);

    jclass strClass = env->FindClass("java/lang/String");
    // Constructors are looked up under the name <init> with a void return, although NewObject
    // returns the new string.
    jmethodID ctor = env->GetMethodID(strClass, "<init>", "([BLjava/lang/String;)V");
    jbyteArray arr = env->NewByteArray(static_cast<jsize>(gb.size()));
    env->SetByteArrayRegion(arr, 0, static_cast<jsize>(gb.size()), reinterpret_cast<const jbyte*>(gb.data()));
    jstring cs = env->NewStringUTF("GB2312");
    auto back = static_cast<jstring>(env->NewObject(strClass, ctor, arr, cs));
    EXPECT_EQ(JniHelper::jstring2string(back), chinese);

    // Unknown charset: Java's UnsupportedEncodingException.
    EXPECT_EQ(bytesOf(env, s, "NO-SUCH-CHARSET"), "");
    // Still pending from bytesOf, whose DeleteLocalRef calls JNI allows while an exception is
    // pending.
    ASSERT_TRUE(env->ExceptionCheck());
    EXPECT_EQ(Jvm::pendingException(), "java/io/UnsupportedEncodingException: NO-SUCH-CHARSET");
    env->ExceptionClear();
    for (jobject r : {static_cast<jobject>(s), static_cast<jobject>(strClass), static_cast<jobject>(arr),
             static_cast<jobject>(cs), static_cast<jobject>(back)}) {
        env->DeleteLocalRef(r);
    }
    EXPECT_EQ(liveLocals(), before.localRefs);
}

TEST(Charset, EncodeAndDecodeCases)
{
    struct Case {
        const char* utf8;
        const char* charset;
        std::string bytes;
    };
    const Case cases[] = {
        {"incentive_ad", "GB2312", "incentive_ad"},
        {"\xE9\x87\x91\xE5\xB8\x81", "GB2312", "\xBD\xF0\xB1\xD2"}, // 金币
        {"a\xF0\x9F\x98\x80" "b", "GB2312", "a?b"},                 // no emoji in GB2312: '?' as Java does
        {"\xC3\xA9", "ISO-8859-1", "\xE9"},
        {"\xE4\xB8\xAD", "gbk", "\xD6\xD0"},                        // names are case-insensitive
        {"", "UTF-8", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + c.utf8);
        auto enc = platform::Charset::encode(c.utf8, c.charset);
        ASSERT_TRUE(enc.has_value());
        EXPECT_EQ(*enc, c.bytes);
        // Replacing a character with '?' loses it, so "a?b" cannot decode to the original and the
        // round trip is skipped for that row.
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(platform::Charset::decode(*enc, c.charset), std::string(c.utf8));
        }
    }
    platform::LogCapture cap;
    // The name carries an iconv conversion suffix; it is refused as a whole, although UTF-8 alone
    // is supported.
    EXPECT_FALSE(platform::Charset::encode("x", "UTF-8//TRANSLIT").has_value());
    EXPECT_FALSE(platform::Charset::isSupported("bogus-charset"));
    EXPECT_TRUE(cap.contains("unsupported charset"));
    // A torn GB2312 sequence decodes to U+FFFD instead of failing.
    EXPECT_EQ(platform::Charset::decode("\xD6\xD0\xCE", "GB2312"), std::string("\xE4\xB8\xAD\xEF\xBF\xBD"));
}

TEST_F(Jni, ThreadsAttachOnDemandAndDetachWhenTheyEnd)
{
    platform::LogCapture cap;
    size_t attachedBefore = Jvm::stats().attachedThreads;
    // Starts at the opposite of the expected result, so the check fails if the thread never stores
    // one.
    jint detachedState = JNI_OK;
    bool differentEnv = false;
    size_t attachedDuring = 0;
    std::thread t([&] {
        JNIEnv* mine = nullptr;
        // GetEnv only asks and does not attach, so it must come before getEnv, which attaches the
        // thread.
        detachedState = JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&mine), JNI_VERSION_1_4);
        JNIEnv* e = JniHelper::getEnv();
        differentEnv = e != nullptr && e != env;
        attachedDuring = Jvm::stats().attachedThreads;
        // Left undeleted on purpose; it is the one live reference that the detach message counts.
        e->NewStringUTF("left behind");
    });
    // The detach happens as the thread ends, so the counters are read after the join, which also
    // makes the plain captured variables readable without a lock.
    t.join();
    EXPECT_EQ(detachedState, JNI_EDETACHED);
    EXPECT_TRUE(differentEnv);
    EXPECT_EQ(attachedDuring, attachedBefore + 1);
    EXPECT_EQ(Jvm::stats().attachedThreads, attachedBefore);
    EXPECT_EQ(liveLocals(), before.localRefs); // the leaked one went with the thread
    EXPECT_TRUE(cap.contains("thread detached with 1 live local references"));
}

// The native is registered as a plain function pointer and cannot capture, so it reports through
// globals.
int g_events = 0;
std::string g_lastEvent;
void JNICALL onEvent(JNIEnv* env, jclass, jstring name, jint value)
{
    ++g_events;
    g_lastEvent = JniHelper::jstring2string(name) + "=" + std::to_string(value);
    env->NewStringUTF("made inside the native"); // freed when the native returns, as Java does
}

TEST_F(Jni, RegisteredNativesAreCalledWithJavaTypedArguments)
{
    jclass cls = env->FindClass(kProbe);
    // Registration matches name and signature against the declared methods. The function goes
    // through void*, so its C++ type is not checked and the signature string has to agree with it.
    JNINativeMethod wrong{"onEvent", "(I)V", reinterpret_cast<void*>(&onEvent)};
    EXPECT_EQ(env->RegisterNatives(cls, &wrong, 1), JNI_ERR);
    EXPECT_TRUE(env->ExceptionCheck());
    env->ExceptionClear();

    platform::LogCapture cap;
    EXPECT_FALSE(Jvm::callStaticNative(env, kProbe, "onEvent", {}));
    EXPECT_TRUE(cap.contains("is not registered"));

    JNINativeMethod right{"onEvent", "(Ljava/lang/String;I)V", reinterpret_cast<void*>(&onEvent)};
    ASSERT_EQ(env->RegisterNatives(cls, &right, 1), JNI_OK);
    g_events = 0;
    // The frame owns the argument string, so the pop below frees it without a separate delete.
    ASSERT_EQ(env->PushLocalFrame(2), JNI_OK);
    jvalue args[2];
    args[0].l = env->NewStringUTF("littlegame");
    args[1].i = 1;
    EXPECT_TRUE(Jvm::callStaticNative(env, kProbe, "onEvent", {args[0], args[1]}));
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(g_events, 1);
    EXPECT_EQ(g_lastEvent, "littlegame=1");
    // One argument for two parameters: the call is refused, so the native does not read a missing
    // slot.
    EXPECT_FALSE(Jvm::callStaticNative(env, kProbe, "onEvent", {args[1]})); // wrong arity
    env->DeleteLocalRef(cls);
    EXPECT_EQ(liveLocals(), before.localRefs);
}

TEST(JavaSignatureParse, AcceptsJniSignaturesAndRejectsMalformedOnes)
{
    auto s = platform::JavaSignature::parse("(Ljava/lang/String;IIII)V");
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.args.size(), 5u);
    EXPECT_EQ(s.args[0], "Ljava/lang/String;");
    EXPECT_EQ(s.ret, "V");
    EXPECT_EQ(platform::JavaSignature::parse("([B[[I)[Ljava/lang/String;").args.size(), 2u);
    // Among these are void as a parameter, an empty class name, a class name without its
    // semicolon, text after the return type, an unknown type letter and a missing return type.
    for (const char* bad : {"", "I", "(I", "(V)V", "(L;)V", "(Ljava/lang/String)V", "(I)VV", "(Q)V", "()"}) {
        EXPECT_FALSE(platform::JavaSignature::parse(bad).valid) << bad;
    }
}

} // namespace
