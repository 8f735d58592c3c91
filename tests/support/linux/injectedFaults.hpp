#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tileport {

// While it lives, the tools this test process starts run with the fault shim preloaded
// (faultShim.cpp) and the given TILEPORT_FAULT_* variables set.
class InjectedFaults {
public:
    explicit InjectedFaults(std::vector<std::pair<std::string, std::string>> faults);
    ~InjectedFaults();
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> faults_;
    std::string sanitizerOptions_;
    bool hadSanitizerOptions_ = false;
};

// "N:E": the Nth call and every later one fail with errno E.
std::string fromCall(int call, int error);

} // namespace tileport
