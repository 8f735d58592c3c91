#include "tests/support/linux/injectedFaults.hpp"

#include <cstdlib>

namespace tileport {

InjectedFaults::InjectedFaults(std::vector<std::pair<std::string, std::string>> faults) : faults_(std::move(faults))
{
    for (const auto& [variable, value] : faults_)
        ::setenv(variable.c_str(), value.c_str(), 1);
    ::setenv("LD_PRELOAD", TILEPORT_FAULT_SHIM, 1);
    // A sanitizer's runtime wants to be loaded first; the shim, built without, is no harm.
    if (const char* options = std::getenv("ASAN_OPTIONS")) {
        hadSanitizerOptions_ = true;
        sanitizerOptions_ = options;
    }
    const std::string options = sanitizerOptions_ + (sanitizerOptions_.empty() ? "" : ":") + "verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
}

InjectedFaults::~InjectedFaults()
{
    for (const auto& fault : faults_)
        ::unsetenv(fault.first.c_str());
    ::unsetenv("LD_PRELOAD");
    if (hadSanitizerOptions_)
        ::setenv("ASAN_OPTIONS", sanitizerOptions_.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
}

std::string fromCall(int call, int error)
{
    return std::to_string(call) + ":" + std::to_string(error);
}

} // namespace tileport
