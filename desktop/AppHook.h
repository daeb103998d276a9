#pragma once
// The game's start-up entry point. The game library defines it and creates its
// Application subclass there (engine::Application::getInstance() then returns
// it); on the phone the same function runs when the surface is first created,
// with the JNIEnv of that thread. Declared weak: a host built without the game
// finds it null and runs an empty scene.
extern "C" void appInitHook(void* jniEnv) __attribute__((weak));

// The game's end: the host calls it (when defined) instead of deleting the
// Application itself, before it tears the engine down, so the game's shutdown
// still finds the store and the director. The game owns its Application.
extern "C" void appExitHook() __attribute__((weak));
