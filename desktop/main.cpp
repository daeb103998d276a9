/*
 * Starts the host from the command line: a parse error prints the usage on stderr and returns 2,
 * help returns 0, otherwise Host::run gives the exit code.
 */
#include "desktop/Host.h"
#include "desktop/Options.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    host::HostOptions options;
    std::string error;
    if (!host::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "pralinor: %s\n%s", error.c_str(), host::usageText());
        return 2;
    }
    if (options.help) {
        std::fputs(host::usageText(), stdout);
        return 0;
    }
    host::Host h(std::move(options));
    return h.run();
}
