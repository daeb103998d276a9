#pragma once
// The app's Java class "com/quorvel/QuorvelSdk" for this machine: the static
// methods the game calls (ads, analytics, remote switches, store page, quit)
// answer from a config, write every call to a journal, and send the answers
// that the phone's Java side gives later back through the game's registered
// native entry points, with a JNIEnv of the delivering thread, as Java does.
//
// Deliveries wait in a queue. In Manual mode the host or a test releases them
// (advance() moves a virtual clock, deliverPending() releases everything) on
// its own thread; in Thread mode a worker thread plays the Java UI thread and
// delivers each one when its delay has passed; in Immediate mode the answer
// is delivered inside the Java call, before it returns.
#include "platform/Jni.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class DeliveryMode { Manual, Thread, Immediate };

struct JavaSideConfig {
    DeliveryMode delivery = DeliveryMode::Manual;
    std::string journalFile; // JSON lines of calls and deliveries; empty: memory only

    // Remote switches: isOpen(name) answers isOpenCallBack(name, value).
    // A name mapped to nullopt gets no answer at all.
    std::map<std::string, std::optional<int>> switches = {
        {"incentive_ad", 1}, {"pay_estimate", 1}, {"removead", 0}, {"littlegame", 1}, {"showMarket", 1}};
    std::optional<int> switchDefault = 0; // names not listed
    double switchDelay = 0;

    struct Video {
        bool ready = true;                 // hasRewardAd / hasVideo
        std::map<std::string, bool> places; // per place text, overrides `ready`
        int result = 1;                    // VideoCallBack result: 1 success, 0 fail
        int extra = 0;                     // VideoCallBack second argument
        double delay = 1.0;                // seconds from showExcitation to VideoCallBack
    } video;

    bool notch = false;         // isBangs
    bool includeAd = true;      // isIncludeAd
    bool testEnv = false;       // isTestEnv
    bool allLevelsOpen = false; // isAllCheckpointOpen
    bool nativeReady = true;    // hasNative
    std::string version = "1.0.0";  // getVer -> DataCallback
    std::string nativeIconUrl;      // getNativeIconAdUrl -> getUrlCallback ("" as the phone sends when no icon)
    bool marketAnswers = true;      // gotoMarket -> gotoMarketCallBack
    double answerDelay = 0;         // delay of the text and market answers

    std::set<std::string> removed; // methods the class lacks; "*" removes them all
    bool classMissing = false;     // no such class at all
    // Methods that throw: method name -> "java/lang/SomeException: message".
    std::map<std::string, std::string> throws;

    // Extra answers after a call: method name -> natives to call.
    struct Scripted {
        std::string native;
        nlohmann::json args = nlohmann::json::array();
        double delay = 0;
    };
    std::map<std::string, std::vector<Scripted>> scripted;
};

struct JournalEntry {
    std::string name;      // Java method called, or native entry point delivered
    std::string signature;
    nlohmann::json args = nlohmann::json::array(); // strings, integers, booleans, null
    bool delivery = false; // true: Java called the game's native `name`

    std::string text(size_t i) const;    // "" when not a string
    long long integer(size_t i) const;   // 0 when not a number (booleans read 0/1)
    // {"method":name,"args":[...]} or {"native":name,"args":[...]}
    std::string line() const;
};

class JavaSide {
public:
    static constexpr const char* kClassName = "com/quorvel/QuorvelSdk";

    struct MethodDecl {
        const char* name;
        const char* signature;
    };
    static const std::vector<MethodDecl>& methods(); // the class's static methods
    static const std::vector<MethodDecl>& natives(); // its native methods (the game's entry points)

    // Makes the class known to the VM (JniHelper::getJavaVM() does it, so the
    // game never sees the class missing unless the config says so).
    static void install();

    // Back to the default config, empty journal, nothing pending, clock at 0,
    // worker stopped. Registered natives stay registered.
    static void reset();
    // Stops the worker thread (pending deliveries stay).
    static void shutdown();

    static void setConfig(const JavaSideConfig& config);
    static JavaSideConfig config();
    // JSON config (see docs/java-side.md). Missing keys keep their defaults;
    // bad input is logged and the defaults are used. False on any error.
    static bool loadConfigFile(const std::string& path);
    static bool loadConfigText(std::string_view json);

    // Binds a native entry point (by name, e.g. "VideoCallBack") to a function
    // taking (JNIEnv*, jclass, Java-typed arguments...). False for a name the
    // class does not declare.
    static bool registerNative(const std::string& name, void* fn);
    static bool registerNatives(const JNINativeMethod* methods, int count);
    static void unregisterNatives();

    // The latest Java calls and deliveries, in order. A process that plays for
    // hours makes calls without end, so memory keeps at least kJournalKeep of
    // each (all since the last clear when there were fewer), at most twice
    // that; the journal file gets every one.
    static constexpr size_t kJournalKeep = 512;
    static std::vector<JournalEntry> journal();    // Java calls, in order
    static std::vector<JournalEntry> deliveries(); // natives delivered, in order
    static size_t journalTotal();                  // Java calls since the last clear
    static size_t deliveriesTotal();               // deliveries since the last clear
    static void clearJournal();

    // Queues a call of a native, `delay` seconds from now, as the Java side would.
    static void schedule(const std::string& native, nlohmann::json args, double delay = 0);
    static size_t pendingCount();
    static double now(); // virtual seconds (Manual), real seconds since reset (Thread)
    // Manual: moves the clock on and delivers what falls due, in time order, on
    // the calling thread. Returns the number delivered.
    static size_t advance(double seconds);
    // Delivers everything queued (and whatever that queues), clock moved to the last due time.
    static size_t deliverPending();
    // Thread mode: blocks until nothing is queued or being delivered. Returns at once otherwise.
    static void waitIdle();

    static int gameOutRequests(); // GameOut() calls since reset
};

} // namespace platform
