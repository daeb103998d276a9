#include "platform/Log.h"

int main()
{
    platform::log("pralinor: nothing to run yet");
    return 0;
}
