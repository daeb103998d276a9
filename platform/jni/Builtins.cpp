// The classes the VM starts with: java/lang's exceptions, Object and Class,
// and String with the methods the game's Java side uses (getBytes, length,
// and the constructors from bytes with or without a charset).
#include "platform/jni/VmState.h"

#include "platform/Charset.h"

#include <optional>

namespace platform::detail {

// Reads the text behind a string reference. A null, dead or non-string reference gives an empty
// string, so callers that must tell null from empty test the reference first.
std::string stringArg(ThreadState* ts, jobject ref)
{
    ObjectPtr o = resolve(ts, ref, "String");
    return (o && o->kind == Kind::String) ? o->text : std::string();
}

void defineBuiltins(Vm& v)
{
    // Builds one class record. Methods are keyed by name and signature together, so the two
    // getBytes overloads and the two constructors below do not replace each other. Each raw
    // pointer is stored before the move into allMethods, which owns the record; that address is
    // the method ID methodOf later looks up in methodSet.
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

    // Shared by both getBytes overloads, which capture it by value because their bodies outlive
    // this function. A charset that encode does not accept raises the Java exception and returns a
    // null reference.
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
    // Shared by both constructors. It makes a new string object and returns it in r.l instead of
    // filling an existing one, because NewObject takes its result from there.
    auto fromBytes = [](JNIEnv* env, jobject bytesRef, const std::string& charset) -> jvalue {
        jvalue r{};
        ThreadState* ts = currentThread();
        ObjectPtr a = resolve(ts, bytesRef, "String(byte[])");
        if (!a || a->kind != Kind::ByteArray) {
            Jvm::throwNew(env, "java/lang/NullPointerException", "byte[] is null");
            return r;
        }
        // The view reads the array's bytes in place; the shared pointer keeps them alive until
        // decode has finished.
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
                    // Java counts UTF-16 units, so a character above U+FFFF adds 2 to the length.
                    r.i = static_cast<jint>(Charset::utf16Length(stringArg(currentThread(), self)));
                    return r;
                }},
            {"<init>", "([BLjava/lang/String;)V", false,
                [fromBytes](JNIEnv* env, jobject, const jvalue* a) {
                    // A null charset falls back to UTF-8 here, while getBytes above raises
                    // NullPointerException for it.
                    return fromBytes(env, a[0].l, a[1].l ? stringArg(currentThread(), a[1].l) : "UTF-8");
                }},
            {"<init>", "([B)V", false,
                [fromBytes](JNIEnv* env, jobject, const jvalue* a) { return fromBytes(env, a[0].l, "UTF-8"); }},
        });
}

} // namespace platform::detail
