#pragma once

#include "tests/support/converterKinds.hpp"
#include "tests/support/toolTest.hpp"

#include <string>

namespace tileport {

inline const Bytes failingContent = wordBytes({0x1000, 0x2C05, 0x7FFF});

// Runs converters on files they cannot convert.
class FailureTest : public ToolTest {
protected:
    // Runs one converter on one file and checks the line it leaves and the exit status.
    void expectFailure(const ConverterKind& kind, const std::string& name, const std::string& message,
                       RunOptions options = {}) const
    {
        const RunResult result = run({kind.flag, name}, options);
        EXPECT_EQ(result.output, progress(kind.progressKind, name) + message + "\n");
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitStatus, 1);
    }
};

} // namespace tileport
