/*
 * Keeps a pointer to the application constructed last, without owning it, and hands it out through
 * getInstance().
 */
#include "engine/scene/Application.h"

namespace engine {

Application* Application::s_instance = nullptr;

Application::Application()
{
    s_instance = this;
}

Application::~Application()
{
    // An older application destroyed late must not clear the pointer to a newer one.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

Application* Application::getInstance()
{
    return s_instance;
}

} // namespace engine
