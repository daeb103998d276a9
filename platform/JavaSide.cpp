/*
 * Simulates the Java class the game calls: it defines the class through Jvm, journals each call,
 * returns configured results and answers through native callbacks. A call goes through makeBody
 * and runMethod into a list of Delivery, which is handed out at once or queued in State::pending
 * until advance, deliverPending or the worker thread takes it and calls deliver. One mutex guards
 * State: takeDue, runMethod and the functions ending in Locked expect it held, while deliver and
 * the Jvm calls run without it. setConfig takes effect by changing State and redefining the class.
 */
#include "platform/JavaSide.h"

#include "platform/LatestList.h"
#include "platform/Log.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace platform {
namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kString = "Ljava/lang/String;";

// Signatures are in JNI form: (Ljava/lang/String;II)V takes a string and two ints and returns
// nothing. makeBody reads the arguments by them, so a wrong entry would make argsToJson read the
// wrong union member or the wrong number of values.
const std::vector<JavaSide::MethodDecl> kMethods = {
    {"showInterstitial", "(Ljava/lang/String;)V"},
    {"showBanner", "(Ljava/lang/String;)V"},
    {"hideBanner", "(I)V"},
    {"showExcitation", "(Ljava/lang/String;)V"},
    {"hasRewardAd", "(Ljava/lang/String;)Z"},
    {"isOpen", "(Ljava/lang/String;)V"},
    {"UnlockStage", "(Ljava/lang/String;I)V"},
    {"UMStartLevel", "(Ljava/lang/String;I)V"},
    {"UMFinishLevel", "(Ljava/lang/String;II)V"},
    {"UMFailLevel", "(Ljava/lang/String;II)V"},
    {"UMExit", "(Ljava/lang/String;II)V"},
    {"UMSaveProps", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {"UMSavePlayerInfo", "(II)V"},
    {"isTestEnv", "()Z"},
    {"getVer", "()V"},
    {"isIncludeAd", "()Z"},
    {"isBangs", "()Z"},
    {"gotoMarket", "()V"},
    {"GameOut", "()V"},
    {"showNativeIconAd", "(Ljava/lang/String;IIII)V"},
    {"hideNativeIconAd", "()V"},
    {"getNativeIconAdUrl", "()V"},
    {"onNativeIconAdShow", "()V"},
    {"onNativeIconAdClick", "()V"},
    {"showNative", "(ILjava/lang/String;)V"},
    {"showExcitationInterstitial", "(Ljava/lang/String;)V"},
    {"hasNative", "(Ljava/lang/String;)Z"},
    {"hasVideo", "(I)Z"},
    {"showVideo", "(I)V"},
    {"isAllCheckpointOpen", "()Z"},
    {"showExcitationVideo", "(Ljava/lang/String;)V"},
    {"SignIn", "(I)V"},
    {"Vitality", "(I)V"},
    {"openWechat", "(Ljava/lang/String;)V"},
    {"closeAd", "(I)V"},
};

// The callbacks the Java side may call. They are looked up by name alone, so a name can stand here
// only once; schedule, registerNative and scripted answers in the config refuse names that are not
// listed.
const std::vector<JavaSide::MethodDecl> kNatives = {
    {"VideoCallBack", "(II)V"},
    {"isOpenCallBack", "(Ljava/lang/String;I)V"},
    {"DataCallback", "(Ljava/lang/String;)V"},
    {"getUrlCallback", "(Ljava/lang/String;)V"},
    {"gotoMarketCallBack", "()V"},
    {"HasCallBack", "(II)V"},
};

const char* nativeSignature(const std::string& name)
{
    for (const auto& n : kNatives) {
        if (name == n.name) {
            return n.signature;
        }
    }
    return nullptr;
}

// An answer as runMethod produces it. The delay is in seconds from the call; queueLocked turns it
// into a Pending, whose due is a point on the clock.
struct Delivery {
    std::string native;
    json args;
    double delay;
};

struct Pending {
    double due;
    // Breaks ties between equal due times, so that answers due together go out in the order they
    // were queued.
    uint64_t seq;
    std::string native;
    json args;
};

// The mutex guards all the other members, including the worker handle.
struct State {
    std::mutex mutex;
    JavaSideConfig config;
    LatestList<JournalEntry, JavaSide::kJournalKeep> journal;
    LatestList<JournalEntry, JavaSide::kJournalKeep> deliveries;
    std::ofstream file;
    std::string fileName;
    std::vector<Pending> pending; // kept sorted by (due, seq)
    // Seconds on the simulated clock of the Manual and Immediate modes. It moves on through
    // deliveries and advance, and reset puts it back to 0.
    double virtualNow = 0;
    // Zero point of the real clock that Thread mode uses. A steady clock is not moved by changes
    // to the system time, so delays keep their length.
    Clock::time_point epoch = Clock::now();
    uint64_t seq = 0;
    int gameOut = 0;
    // Registered functions by name, kept apart from the bindings inside Jvm so that applyClass can
    // bind them again after it redefines the class.
    std::map<std::string, void*> natives;

    std::thread worker;
    bool stopWorker = false;
    // Deliveries taken off pending but not yet finished. waitIdle needs the count because a native
    // may still be running when the queue is empty.
    int inFlight = 0;
    std::condition_variable wake;
    std::condition_variable idle;
};

State& state()
{
    static State* s = new State; // never destroyed: the worker may outlive static destructors
    return *s;
}

// Caller holds the lock.
void clearJournalLocked(State& s)
{
    s.journal.clear();
    s.deliveries.clear();
}

// Caller holds the lock.
double clockLocked(const State& s)
{
    if (s.config.delivery == DeliveryMode::Thread) {
        return std::chrono::duration<double>(Clock::now() - s.epoch).count();
    }
    return s.virtualNow;
}

void writeLineLocked(State& s, const JournalEntry& e)
{
    if (s.file.is_open()) {
        s.file << e.line() << '\n';
        // Flushed line by line, so the file holds everything up to the last entry even if the
        // process dies.
        s.file.flush();
    }
}

void queueLocked(State& s, const std::string& native, json args, double delay)
{
    // NaN compares false with everything and would break the sorted order, so it is treated like a
    // negative delay and means now.
    if (delay < 0 || delay != delay) {
        delay = 0;
    }
    Pending p{clockLocked(s) + delay, s.seq++, native, std::move(args)};
    // The new entry carries the highest seq so far and so goes behind those with the same due
    // time: into dues 1, 2, 2 a new 2 goes last and a new 1.5 goes second.
    auto pos = std::upper_bound(s.pending.begin(), s.pending.end(), p,
        [](const Pending& a, const Pending& b) { return a.due < b.due || (a.due == b.due && a.seq < b.seq); });
    s.pending.insert(pos, std::move(p));
    // The worker may be asleep until a later answer is due; waking it makes it look at the new
    // front of the queue.
    s.wake.notify_all();
}

// Calls a native on the calling thread, as the Java side does. No lock held.
void deliver(const std::string& native, const json& args)
{
    JNIEnv* env = JniHelper::getEnv();
    const char* sigText = nativeSignature(native);
    if (!env || !sigText) {
        platform::log("JavaSide: no native entry point %s", native.c_str());
        return;
    }
    JavaSignature sig = JavaSignature::parse(sigText);
    JournalEntry entry{native, sigText, json::array(), true};
    // The strings created below are local references. A native thread such as the worker does not
    // return to Java, which would free them, so they get a frame of their own that is popped after
    // the call.
    env->PushLocalFrame(8);
    std::vector<jvalue> values(sig.args.size());
    for (size_t i = 0; i < sig.args.size(); ++i) {
        // Arguments are fitted to the signature, not refused: a missing or mistyped one becomes
        // null, false or 0, and surplus ones are dropped. VideoCallBack with the single argument
        // "7" arrives as 0, 0. The entry records these fitted values, not the ones asked for.
        const json a = (args.is_array() && i < args.size()) ? args[i] : json();
        const std::string& t = sig.args[i];
        jvalue v{};
        if (t == kString) {
            v.l = a.is_string() ? Jvm::newString(env, a.get<std::string>()) : nullptr;
            entry.args.push_back(a.is_string() ? a : json());
        } else if (t == "Z") {
            v.z = (a.is_boolean() ? a.get<bool>() : (a.is_number() && a.get<double>() != 0)) ? JNI_TRUE : JNI_FALSE;
            entry.args.push_back(v.z != 0);
        } else {
            v.i = a.is_number() ? a.get<jint>() : (a.is_boolean() ? a.get<bool>() : 0);
            entry.args.push_back(v.i);
        }
        values[i] = v;
    }
    if (!args.is_array() || args.size() != sig.args.size()) {
        platform::log("JavaSide: %s takes %zu arguments, got %s", native.c_str(), sig.args.size(), args.dump().c_str());
    }
    {
        // Journalled before the call, so the entry is there even when no native is bound, and Java
        // calls made by the native come after it in the file. The lock ends with this block
        // because the native may need it.
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.deliveries.add(entry);
        writeLineLocked(s, entry);
    }
    if (!Jvm::isNativeBound(JavaSide::kClassName, native)) {
        platform::log("JavaSide: answer %s dropped: the native is not registered", entry.line().c_str());
    } else {
        Jvm::callStaticNative(env, JavaSide::kClassName, native, values);
    }
    env->PopLocalFrame(nullptr);
}

// Takes the earliest queued delivery due by `limit`; the clock moves to its due time.
bool takeDue(State& s, double limit, Pending& out)
{
    if (s.pending.empty() || s.pending.front().due > limit) {
        return false;
    }
    out = std::move(s.pending.front());
    s.pending.erase(s.pending.begin());
    if (s.config.delivery != DeliveryMode::Thread) {
        // An overdue answer must not turn the clock back: one due at 3 taken when the clock shows
        // 5 leaves it at 5.
        s.virtualNow = std::max(s.virtualNow, out.due);
    }
    // Counted under the same lock as the removal, so waitIdle cannot see an answer missing from
    // both places. Each successful takeDue needs one finishDelivery.
    s.inFlight++;
    return true;
}

void finishDelivery(State& s)
{
    std::lock_guard<std::mutex> lock(s.mutex);
    s.inFlight--;
    if (s.pending.empty() && s.inFlight == 0) {
        s.idle.notify_all();
    }
}

// Body of the worker thread: it sleeps until the first answer is due, delivers it and looks again.
// Waking up only leads back to the top of the loop, so spurious wakes, new answers and stop
// requests all meet the same checks.
void workerLoop()
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stopWorker) {
        if (s.pending.empty()) {
            s.wake.wait(lock);
            continue;
        }
        double wait = s.pending.front().due - clockLocked(s);
        if (wait > 0) {
            // The sleep can end early: while it waits for an answer due in 5 s, a new one with a
            // delay of 1 s wakes it, and the next round waits for that one instead.
            s.wake.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        Pending p;
        if (!takeDue(s, clockLocked(s), p)) {
            continue;
        }
        // The native may call Java methods, whose bodies lock this mutex; holding it here would
        // deadlock.
        lock.unlock();
        deliver(p.native, p.args);
        finishDelivery(s);
        lock.lock();
    }
}

// Caller holds the lock. Returns the thread to join (outside the lock).
std::thread stopWorkerLocked(State& s)
{
    // Moving the handle out leaves s.worker empty, which lets startWorkerLocked start a new thread
    // later. The idle notice releases waitIdle, which gives up once stopWorker is set.
    s.stopWorker = true;
    s.wake.notify_all();
    s.idle.notify_all();
    return std::move(s.worker);
}

void joinWorker(std::thread t)
{
    if (!t.joinable()) {
        return;
    }
    // A native running on the worker can itself call shutdown or setConfig, and a thread cannot
    // join itself.
    if (t.get_id() == std::this_thread::get_id()) {
        platform::log("JavaSide: worker stopped from its own delivery; it ends after this one");
        t.detach();
        return;
    }
    // The caller must not hold the mutex here, because the worker needs it to leave its loop.
    t.join();
}

void startWorkerLocked(State& s)
{
    // A running worker is left alone. stopWorker may still be true from an earlier stop, and the
    // new thread would then end at once.
    if (!s.worker.joinable()) {
        s.stopWorker = false;
        s.worker = std::thread(workerLoop);
    }
}

std::string argText(const json& args, size_t i)
{
    return (i < args.size() && args[i].is_string()) ? args[i].get<std::string>() : std::string();
}

bool placeReady(const JavaSideConfig& c, const std::string& place)
{
    // A listed place overrides the general flag in both directions: with ready true and place "a"
    // set to false, "a" is not ready while an unlisted "b" is.
    auto it = c.video.places.find(place);
    return it != c.video.places.end() ? it->second : c.video.ready;
}

// What one Java method does: its result and the answers it sends later.
jvalue runMethod(State& s, const std::string& name, const json& args, std::vector<Delivery>& out)
{
    const JavaSideConfig& c = s.config;
    // Zeroed, so it reads as false, 0 or null whatever the return type. Methods without a branch
    // below are journalled by the caller and return this value.
    jvalue r{};
    auto flag = [&](bool b) {
        r.z = b ? JNI_TRUE : JNI_FALSE;
        return r;
    };
    // The code sent for a video that is not ready is 0 whatever result the config holds; extra and
    // the delay stay the same.
    auto video = [&](bool ready) {
        // A place with no video loaded fails at once on the phone's side, after the same delay here.
        out.push_back({"VideoCallBack", json::array({ready ? c.video.result : 0, c.video.extra}), c.video.delay});
    };
    if (name == "showExcitation" || name == "showExcitationVideo") {
        video(placeReady(c, argText(args, 0)));
    } else if (name == "showVideo") {
        video(c.video.ready);
    } else if (name == "hasRewardAd") {
        flag(placeReady(c, argText(args, 0)));
    } else if (name == "hasVideo") {
        flag(c.video.ready);
    } else if (name == "isOpen") {
        std::string key = argText(args, 0);
        auto it = c.switches.find(key);
        // A listed switch may hold an empty optional, which means no answer at all. The default
        // serves only names that are not listed: with default 1 and "a" set to null, isOpen("a")
        // stays silent and isOpen("b") is answered with 1.
        std::optional<int> value = it != c.switches.end() ? it->second : c.switchDefault;
        if (value) {
            out.push_back({"isOpenCallBack", json::array({key, *value}), c.switchDelay});
        }
    } else if (name == "getVer") {
        out.push_back({"DataCallback", json::array({c.version}), c.answerDelay});
    } else if (name == "getNativeIconAdUrl") {
        out.push_back({"getUrlCallback", json::array({c.nativeIconUrl}), c.answerDelay});
    } else if (name == "gotoMarket") {
        if (c.marketAnswers) {
            out.push_back({"gotoMarketCallBack", json::array(), c.answerDelay});
        }
    } else if (name == "GameOut") {
        s.gameOut++;
    } else if (name == "isTestEnv") {
        flag(c.testEnv);
    } else if (name == "isIncludeAd") {
        flag(c.includeAd);
    } else if (name == "isBangs") {
        flag(c.notch);
    } else if (name == "isAllCheckpointOpen") {
        flag(c.allLevelsOpen);
    } else if (name == "hasNative") {
        flag(c.nativeReady);
    }
    // Scripted answers come on top of the built-in ones and also work for methods that have none.
    // Being added later, they follow a built-in answer with the same delay.
    auto sc = c.scripted.find(name);
    if (sc != c.scripted.end()) {
        for (const auto& a : sc->second) {
            out.push_back({a.native, a.args, a.delay});
        }
    }
    return r;
}

json argsToJson(const JavaSignature& sig, const jvalue* args)
{
    // A jvalue is a union without a type of its own, so the signature decides which member is
    // read; args must hold at least as many values as the signature lists. For objects other than
    // strings only their presence is kept.
    json out = json::array();
    for (size_t i = 0; i < sig.args.size(); ++i) {
        const std::string& t = sig.args[i];
        if (t == kString) {
            std::optional<std::string> text = Jvm::stringValue(args[i].l);
            // No text becomes JSON null, which keeps a null string apart from an empty one in the
            // journal.
            out.push_back(text ? json(*text) : json());
        } else if (t == "Z") {
            out.push_back(args[i].z != 0);
        } else if (t == "I" || t == "B" || t == "C" || t == "S") {
            out.push_back(t == "I" ? args[i].i : t == "B" ? args[i].b : t == "C" ? args[i].c : args[i].s);
        } else if (t == "J") {
            out.push_back(args[i].j);
        } else if (t == "F") {
            out.push_back(args[i].f);
        } else if (t == "D") {
            out.push_back(args[i].d);
        } else {
            out.push_back(args[i].l ? json("<object>") : json());
        }
    }
    return out;
}

void deliverAll(const std::vector<Delivery>& answers);

// Builds the code that runs when the game calls one Java method. The signature is parsed once here
// and copied into the lambda, while the config is looked up at each call.
Jvm::MethodBody makeBody(const JavaSide::MethodDecl& decl)
{
    std::string name = decl.name;
    std::string signature = decl.signature;
    JavaSignature sig = JavaSignature::parse(signature);
    return [name, signature, sig](JNIEnv* env, jobject, const jvalue* args) -> jvalue {
        State& s = state();
        JournalEntry entry{name, signature, argsToJson(sig, args), false};
        std::vector<Delivery> answers;
        jvalue r{};
        std::string thrown;
        bool immediate;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Recorded before the outcome is known, so calls that end in an exception are in the
            // journal too.
            s.journal.add(entry);
            writeLineLocked(s, entry);
            auto th = s.config.throws.find(name);
            // A method set to throw does not reach runMethod: it sends no answers, scripted ones
            // included, and a throwing GameOut is not counted.
            if (th != s.config.throws.end()) {
                thrown = th->second;
            } else {
                r = runMethod(s, name, entry.args, answers);
            }
            // Read under the same lock that queues the answers, so another thread cannot change
            // the mode between the choice and the queueing.
            immediate = s.config.delivery == DeliveryMode::Immediate;
            if (!immediate) {
                for (auto& a : answers) {
                    queueLocked(s, a.native, std::move(a.args), a.delay);
                }
            }
        }
        if (!thrown.empty()) {
            // "java/lang/IllegalStateException: no ad" splits into the class and "no ad", with the
            // blanks after the colon removed. Without a colon the whole text is the class and the
            // message is empty; with nothing before the colon, RuntimeException is used.
            size_t colon = thrown.find(':');
            std::string cls = thrown.substr(0, colon);
            std::string msg = colon == std::string::npos ? std::string() : thrown.substr(colon + 1);
            msg.erase(0, msg.find_first_not_of(' '));
            Jvm::throwNew(env, cls.empty() ? "java/lang/RuntimeException" : cls, msg);
            return jvalue{};
        }
        // Done after the lock is released, because deliver takes it. Delays do not count in this
        // mode, and the natives run before the Java method returns to the game.
        if (immediate) {
            deliverAll(answers);
        }
        return r;
    };
}

void deliverAll(const std::vector<Delivery>& answers)
{
    for (const auto& a : answers) {
        deliver(a.native, a.args);
    }
}

// Redefines the class from the config. Caller holds no lock.
void applyClass()
{
    JavaSideConfig c = JavaSide::config();
    if (c.classMissing) {
        Jvm::removeClass(JavaSide::kClassName);
        return;
    }
    std::vector<Jvm::Method> methods;
    // "*" takes away all the methods but leaves the class and its natives in place, whereas
    // classMissing above removes the class itself.
    bool all = c.removed.count("*") > 0;
    for (const auto& m : kMethods) {
        if (!all && !c.removed.count(m.name)) {
            methods.push_back({m.name, m.signature, true, makeBody(m)});
        }
    }
    std::vector<Jvm::Native> natives;
    for (const auto& n : kNatives) {
        natives.push_back({n.name, n.signature});
    }
    Jvm::defineClass(JavaSide::kClassName, std::move(methods), std::move(natives));
    std::map<std::string, void*> bound;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied, so the mutex is free during the binding calls.
        bound = s.natives;
    }
    for (const auto& [name, fn] : bound) {
        Jvm::bindNative(JavaSide::kClassName, name, fn);
    }
}

// ---- config from JSON ---------------------------------------------------------------

struct Reader {
    // Cleared by a bad value, which leaves its target as it was. One mistake therefore costs one
    // key and not the whole config.
    bool ok = true;
    void bad(const std::string& key, const char* want)
    {
        platform::log("JavaSide: config key \"%s\" must be %s; default kept", key.c_str(), want);
        ok = false;
    }
    void boolean(const json& j, const std::string& key, bool& out)
    {
        if (j.is_boolean()) {
            out = j.get<bool>();
        } else {
            bad(key, "true or false");
        }
    }
    void number(const json& j, const std::string& key, double& out)
    {
        if (j.is_number() && j.get<double>() >= 0) {
            out = j.get<double>();
        } else {
            bad(key, "a number of seconds >= 0");
        }
    }
    void integer(const json& j, const std::string& key, int& out)
    {
        if (j.is_number_integer()) {
            out = j.get<int>();
        } else {
            bad(key, "an integer");
        }
    }
    void text(const json& j, const std::string& key, std::string& out)
    {
        if (j.is_string()) {
            out = j.get<std::string>();
        } else {
            bad(key, "a string");
        }
    }
    void optInt(const json& j, const std::string& key, std::optional<int>& out)
    {
        // null is a proper value here, meaning no answer, and not an error.
        if (j.is_null()) {
            out.reset();
        } else if (j.is_number_integer()) {
            out = j.get<int>();
        } else {
            bad(key, "an integer or null");
        }
    }
};

// Lays the keys of root over the values already in c. A wrong type is logged and makes the result
// false, but an unknown key is only logged, so a true result does not rule out misspelt keys.
bool readConfig(const json& root, JavaSideConfig& c)
{
    Reader r;
    if (!root.is_object()) {
        platform::log("JavaSide: config must be a JSON object; defaults used");
        return false;
    }
    for (const auto& [key, v] : root.items()) {
        if (key == "delivery") {
            std::string m = v.is_string() ? v.get<std::string>() : "";
            if (m == "manual") {
                c.delivery = DeliveryMode::Manual;
            } else if (m == "thread") {
                c.delivery = DeliveryMode::Thread;
            } else if (m == "immediate") {
                c.delivery = DeliveryMode::Immediate;
            } else {
                r.bad(key, "\"manual\", \"thread\" or \"immediate\"");
            }
        } else if (key == "journal") {
            r.text(v, key, c.journalFile);
        } else if (key == "switches") {
            if (!v.is_object()) {
                r.bad(key, "an object of name: value");
                continue;
            }
            for (const auto& [name, value] : v.items()) {
                std::optional<int> answer;
                r.optInt(value, "switches." + name, answer);
                // optInt has already logged a wrong type. This test keeps such a name out of the
                // map, where an empty entry would silence the switch instead of leaving it to
                // switchDefault.
                if (value.is_null() || value.is_number_integer()) {
                    c.switches[name] = answer;
                }
            }
        } else if (key == "switchDefault") {
            r.optInt(v, key, c.switchDefault);
        } else if (key == "switchDelay") {
            r.number(v, key, c.switchDelay);
        } else if (key == "video") {
            if (!v.is_object()) {
                r.bad(key, "an object");
                continue;
            }
            for (const auto& [vk, vv] : v.items()) {
                std::string full = "video." + vk;
                if (vk == "ready") {
                    r.boolean(vv, full, c.video.ready);
                } else if (vk == "places") {
                    if (!vv.is_object()) {
                        r.bad(full, "an object of place: true/false");
                        continue;
                    }
                    for (const auto& [place, ready] : vv.items()) {
                        bool b = false;
                        r.boolean(ready, full + "." + place, b);
                        // A bad value must not be stored as false, since that would override the
                        // general ready flag for this place.
                        if (ready.is_boolean()) {
                            c.video.places[place] = b;
                        }
                    }
                } else if (vk == "result") {
                    // The two words are short for 1 and 0; other integers are passed on as they
                    // are.
                    if (vv == "success") {
                        c.video.result = 1;
                    } else if (vv == "fail") {
                        c.video.result = 0;
                    } else {
                        r.integer(vv, full, c.video.result);
                    }
                } else if (vk == "extra") {
                    r.integer(vv, full, c.video.extra);
                } else if (vk == "delay") {
                    r.number(vv, full, c.video.delay);
                } else {
                    platform::log("JavaSide: unknown config key \"%s\" ignored", full.c_str());
                }
            }
        } else if (key == "notch") {
            r.boolean(v, key, c.notch);
        } else if (key == "includeAd") {
            r.boolean(v, key, c.includeAd);
        } else if (key == "testEnv") {
            r.boolean(v, key, c.testEnv);
        } else if (key == "allLevelsOpen") {
            r.boolean(v, key, c.allLevelsOpen);
        } else if (key == "nativeReady") {
            r.boolean(v, key, c.nativeReady);
        } else if (key == "version") {
            r.text(v, key, c.version);
        } else if (key == "nativeIconUrl") {
            r.text(v, key, c.nativeIconUrl);
        } else if (key == "market") {
            r.boolean(v, key, c.marketAnswers);
        } else if (key == "answerDelay") {
            r.number(v, key, c.answerDelay);
        } else if (key == "classMissing") {
            r.boolean(v, key, c.classMissing);
        } else if (key == "remove") {
            if (!v.is_array()) {
                r.bad(key, "an array of method names");
                continue;
            }
            for (const auto& m : v) {
                if (m.is_string()) {
                    // Names are not checked against kMethods; apart from "*", one that is not in
                    // the table has no effect.
                    c.removed.insert(m.get<std::string>());
                } else {
                    r.bad(key, "an array of method names");
                }
            }
        } else if (key == "throws") {
            if (!v.is_object()) {
                r.bad(key, "an object of method: \"exception class: message\"");
                continue;
            }
            for (const auto& [m, what] : v.items()) {
                std::string text;
                r.text(what, "throws." + m, text);
                if (what.is_string()) {
                    // makeBody takes an empty text to mean that nothing is thrown, so an empty
                    // entry gets a class name here.
                    c.throws[m] = text.empty() ? "java/lang/RuntimeException" : text;
                }
            }
        } else if (key == "scripted") {
            if (!v.is_object()) {
                r.bad(key, "an object of method: [answers]");
                continue;
            }
            for (const auto& [m, list] : v.items()) {
                if (!list.is_array()) {
                    r.bad("scripted." + m, "an array");
                    continue;
                }
                for (const auto& a : list) {
                    JavaSideConfig::Scripted sa;
                    std::string full = "scripted." + m;
                    // An entry without a known native is skipped alone and the rest of the list is
                    // still read. Bad args or a bad delay further down are reported too, but the
                    // entry stays with its defaults for them.
                    if (!a.is_object() || !a.contains("native") || !a["native"].is_string()
                        || !nativeSignature(a["native"].get<std::string>())) {
                        r.bad(full, "a list of {\"native\": a native entry point, \"args\": [...], \"delay\": s}");
                        continue;
                    }
                    sa.native = a["native"].get<std::string>();
                    if (a.contains("args")) {
                        if (a["args"].is_array()) {
                            sa.args = a["args"];
                        } else {
                            r.bad(full + ".args", "an array");
                        }
                    }
                    if (a.contains("delay")) {
                        r.number(a["delay"], full + ".delay", sa.delay);
                    }
                    c.scripted[m].push_back(std::move(sa));
                }
            }
        } else {
            platform::log("JavaSide: unknown config key \"%s\" ignored", key.c_str());
        }
    }
    return r.ok;
}

// Stops the worker when the program ends.
struct WorkerStopper {
    ~WorkerStopper() { JavaSide::shutdown(); }
} g_workerStopper;

} // namespace

// ---- JournalEntry -----------------------------------------------------------------------

std::string JournalEntry::text(size_t i) const
{
    return argText(args, i);
}

long long JournalEntry::integer(size_t i) const
{
    // A missing or non-numeric argument reads as 0, so 0 does not prove that one was given. true
    // reads as 1, and 2.7 is cut to 2.
    if (!args.is_array() || i >= args.size()) {
        return 0;
    }
    const json& a = args[i];
    if (a.is_boolean()) {
        return a.get<bool>() ? 1 : 0;
    }
    return a.is_number() ? a.get<long long>() : 0;
}

std::string JournalEntry::line() const
{
    // Written by hand so the name comes first (json objects sort their keys).
    auto dump = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
    // A call to isOpen with "a" gives {"method":"isOpen","args":["a"]}; a delivery has "native" as
    // its first key, which tells the two apart in the shared file. Invalid UTF-8 is replaced,
    // where dump would otherwise throw.
    return std::string("{\"") + (delivery ? "native" : "method") + "\":" + dump(json(name)) + ",\"args\":"
        + dump(args) + "}";
}

// ---- JavaSide ---------------------------------------------------------------------------

const std::vector<JavaSide::MethodDecl>& JavaSide::methods()
{
    return kMethods;
}

const std::vector<JavaSide::MethodDecl>& JavaSide::natives()
{
    return kNatives;
}

void JavaSide::install()
{
    // Threads that arrive during the first call wait until the class is defined. Later calls do
    // nothing, so they cannot undo a newer definition.
    static std::once_flag once;
    std::call_once(once, [] { applyClass(); });
}

void JavaSide::shutdown()
{
    // Answers still queued stay in pending and the mode is unchanged. A later setConfig with
    // Thread mode starts a new worker, which picks them up.
    State& s = state();
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        t = stopWorkerLocked(s);
    }
    joinWorker(std::move(t));
}

void JavaSide::reset()
{
    // Comes first so that the worker is not in the middle of a delivery while the queue, the clock
    // and the counters are wiped. Registered natives are kept, and applyClass binds them again.
    shutdown();
    State& s = state();
    JavaSideConfig defaults;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.config = std::move(defaults);
        clearJournalLocked(s);
        s.pending.clear();
        s.file.close();
        s.fileName.clear();
        s.virtualNow = 0;
        s.epoch = Clock::now();
        s.gameOut = 0;
        s.inFlight = 0;
        s.idle.notify_all();
    }
    install();
    // install does its work only once per process, so the defaults need this explicit
    // redefinition.
    applyClass();
}

void JavaSide::setConfig(const JavaSideConfig& config)
{
    install();
    State& s = state();
    std::thread stopped;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        DeliveryMode before = s.config.delivery;
        // clockLocked depends on the mode, so the old clock has to be read before the config is
        // replaced and the new one after it.
        double clock = clockLocked(s);
        s.config = config;
        if (before != config.delivery) {
            // The two clocks differ: what was queued falls due now in the new mode.
            double to = clockLocked(s);
            // Each answer keeps the time it still had to wait: due at 12 with the old clock at 10
            // and the new one at 3, it is now due at 5. One that was overdue at 9 becomes due at
            // 3, which is at once.
            for (auto& p : s.pending) {
                p.due = std::max(p.due - clock, 0.0) + to;
            }
            if (before == DeliveryMode::Thread) {
                stopped = stopWorkerLocked(s);
            }
        }
        // Only a changed name opens and empties a file. Setting a config with the same name again
        // goes on writing to the file already open.
        if (config.journalFile != s.fileName) {
            s.file.close();
            s.fileName = config.journalFile;
            if (!s.fileName.empty()) {
                s.file.open(s.fileName, std::ios::out | std::ios::trunc);
                if (!s.file.is_open()) {
                    platform::log("JavaSide: cannot write the journal file %s; journal kept in memory only",
                        s.fileName.c_str());
                }
            }
        }
    }
    joinWorker(std::move(stopped));
    // Also covers a worker that shutdown has stopped while the mode stayed Thread.
    if (config.delivery == DeliveryMode::Thread) {
        std::lock_guard<std::mutex> lock(s.mutex);
        startWorkerLocked(s);
    }
    applyClass();
    // In this mode new answers bypass the queue, so whatever is left from the earlier mode is sent
    // now, on the calling thread.
    if (config.delivery == DeliveryMode::Immediate) {
        deliverPending();
    }
}

JavaSideConfig JavaSide::config()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.config;
}

bool JavaSide::loadConfigText(std::string_view text)
{
    // The last argument makes a syntax error come back as a discarded value instead of an
    // exception.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    JavaSideConfig c;
    bool ok;
    if (root.is_discarded()) {
        platform::log("JavaSide: config is not valid JSON; defaults used");
        ok = false;
    } else {
        ok = readConfig(root, c);
    }
    // Applied in every case: the good keys over defaults when some were bad, plain defaults when
    // the text was no JSON object. Nothing of the earlier config is carried over.
    setConfig(c);
    return ok;
}

bool JavaSide::loadConfigFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        platform::log("JavaSide: cannot read config %s; defaults used", path.c_str());
        JavaSideConfig defaults;
        setConfig(defaults);
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return loadConfigText(buf.str());
}

bool JavaSide::registerNative(const std::string& name, void* fn)
{
    install();
    if (!nativeSignature(name) || !fn) {
        platform::log("JavaSide: %s declares no native %s (or no function given)", kClassName, name.c_str());
        return false;
    }
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Recorded even while the class is missing, for applyClass to bind later. A second
        // registration under the same name replaces the first.
        s.natives[name] = fn;
    }
    // With the class missing the binding waits until the class is back.
    return !Jvm::hasClass(kClassName) || Jvm::bindNative(kClassName, name, fn);
}

bool JavaSide::registerNatives(const JNINativeMethod* methods, int count)
{
    bool ok = methods != nullptr || count == 0;
    for (int i = 0; ok && i < count; ++i) {
        const char* sig = methods[i].name ? nativeSignature(methods[i].name) : nullptr;
        // The signatures must match to the letter, because deliver lays out the arguments by the
        // one in kNatives. The loop stops at the first failure, and natives registered before it
        // stay registered.
        if (!sig || !methods[i].signature || std::string(sig) != methods[i].signature) {
            platform::log("JavaSide: no native %s%s in %s", methods[i].name ? methods[i].name : "?",
                methods[i].signature ? methods[i].signature : "", kClassName);
            ok = false;
            break;
        }
        ok = registerNative(methods[i].name, methods[i].fnPtr);
    }
    return ok;
}

void JavaSide::unregisterNatives()
{
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Both records have to go: with the map still filled, the next applyClass would bind the
        // functions again. Answers that fall due later are still journalled by deliver but call
        // nothing.
        s.natives.clear();
    }
    Jvm::unbindNatives(kClassName);
}

std::vector<JournalEntry> JavaSide::journal()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.journal.items();
}

std::vector<JournalEntry> JavaSide::deliveries()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.deliveries.items();
}

void JavaSide::clearJournal()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    clearJournalLocked(s);
}

size_t JavaSide::journalTotal()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.journal.total();
}

size_t JavaSide::deliveriesTotal()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.deliveries.total();
}

void JavaSide::schedule(const std::string& native, nlohmann::json args, double delay)
{
    if (!nativeSignature(native)) {
        platform::log("JavaSide: cannot schedule %s: no such native", native.c_str());
        return;
    }
    bool immediate;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        immediate = s.config.delivery == DeliveryMode::Immediate;
        // args is moved away only on this path, so the immediate call below still has it. That
        // call ignores the delay and runs the native on the calling thread.
        if (!immediate) {
            queueLocked(s, native, std::move(args), delay);
        }
    }
    if (immediate) {
        deliver(native, args);
    }
}

size_t JavaSide::pendingCount()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An answer being delivered at this moment is no longer counted; waitIdle looks at those as
    // well.
    return s.pending.size();
}

double JavaSide::now()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return clockLocked(s);
}

// Delivers queued answers due by `limit` (computed under the lock) until none is left.
static size_t deliverUntil(double advanceBy, bool everything)
{
    State& s = state();
    size_t delivered = 0;
    double limit;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Fixed once, before the first delivery moves the clock. From 10, advancing by 5 gives a
        // limit of 15: if the answer due at 12 makes its native queue another with delay 2, that
        // one is due at 14 and still goes out, while one with delay 4 is due at 16 and waits.
        limit = everything ? 0 : clockLocked(s) + advanceBy;
    }
    // A native that queues more answers forever would spin here; stop after a sane count.
    constexpr size_t kMax = 100000;
    while (delivered < kMax) {
        Pending p;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            double bound = everything ? std::numeric_limits<double>::infinity() : limit;
            if (!takeDue(s, bound, p)) {
                break;
            }
        }
        // No lock is held here, so the native may call back into the game's Java methods or
        // schedule more answers.
        deliver(p.native, p.args);
        finishDelivery(s);
        ++delivered;
    }
    if (delivered == kMax) {
        platform::log("JavaSide: stopped after %zu deliveries in one go (answers queue answers?)", kMax);
    }
    if (!everything) {
        // Covers the stretch after the last delivery: with the last answer at 14 and a limit of
        // 15, the clock ends at 15. max matters when a native has advanced the clock further
        // itself. Thread mode follows real time, which cannot be moved.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.config.delivery != DeliveryMode::Thread) {
            s.virtualNow = std::max(s.virtualNow, limit);
        }
    }
    return delivered;
}

size_t JavaSide::advance(double seconds)
{
    // Written as a negation so that NaN is caught as well. Answers that are already due are still
    // delivered.
    if (!(seconds >= 0)) {
        platform::log("JavaSide: advance(%g) ignored: time does not run backwards", seconds);
        seconds = 0;
    }
    return deliverUntil(seconds, false);
}

size_t JavaSide::deliverPending()
{
    // Also sends answers queued by the natives it calls, whatever their delay. The simulated clock
    // moves to the latest due time taken and no further.
    return deliverUntil(0, true);
}

void JavaSide::waitIdle()
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // In the other modes no thread empties the queue, so waiting could last forever.
    if (s.config.delivery != DeliveryMode::Thread || !s.worker.joinable()) {
        return;
    }
    // Must not be called from a native that the worker is running: that delivery is itself in
    // flight, so the count could not reach 0. Stopping the worker ends the wait even with answers
    // left.
    s.idle.wait(lock, [&] { return (s.pending.empty() && s.inFlight == 0) || s.stopWorker; });
}

int JavaSide::gameOutRequests()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.gameOut;
}

} // namespace platform
