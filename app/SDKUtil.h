#pragma once
// Placeholder of the platform facade so that the wallet links on this branch
// alone: only the analytics call the wallet makes. The real facade replaces
// this header and SDKUtil_stub_shellB.cpp; delete both when it lands.
#include "engine/Ref.h"

#include <string>

class SDKUtil : public engine::Ref {
public:
    // Reports an item's new balance to analytics.
    static void UMSaveProps(const std::string& propsId, int propsLeft, const std::string& reason,
        const std::string& extra);
};
