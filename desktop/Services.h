#pragma once
// Everything the host asks of the engine's and the platform's services, in one
// place: where the assets are, the player's store, and the Java side (config,
// the answers a script delivers, its virtual clock, the game's "end the app").
// Each call compiles to a logged no-op when the service is not part of the build.
#include <cstddef>
#include <string>
#include <vector>

namespace host {

void setAssetRoot(const std::string& dir);

// Points the player's store at path (created when missing).
void openStore(const std::string& path);
// Writes what the store holds (the run's last chance, after the game's own saves).
void flushStore();
// How many of the store's flushes failed in this run (a read-only file, a full disk).
int failedStoreFlushes();

// Loads the Java side's config file. False (and a log line) on failure.
bool loadJavaConfig(const std::string& path);
// Prepares the Java side before the game starts (its class known to the VM).
void startJavaSide();
// The JNIEnv the game's init hook gets (null without the JNI stand-in).
void* javaEnv();

// A script's "video RESULT": the reward video's answer to the game.
// A script's "switch NAME VALUE": a remote switch's answer.
// False when there is no Java side to deliver through.
bool deliverJavaAnswer(const std::string& what, const std::string& name, int value);

// Once per simulated frame: the Java side's clock moves on by dt and delivers what falls due.
void javaFrame(double dt);
// The Java calls journalled so far, and the journal lines of those after
// the first `count` ({"method":NAME,"args":[...]}; memory keeps the latest).
size_t javaCallCount();
std::vector<std::string> javaCallsSince(size_t count);
// True once the game has asked the Java side to end the app.
bool javaAskedToQuit();
// Stops the Java side's worker at the end of the run.
void stopJavaSide();

} // namespace host
