#include "tests/support/toolTest.hpp"

namespace tileport {

namespace {

class Usage : public ToolTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.map", "good.map", "b.raw", "c.pal"})
            folder.write(name, before);
    }

    void expectNothingTouched() const
    {
        for (const char* name : {"a.map", "good.map", "b.raw", "c.pal"})
            EXPECT_EQ(folder.read(name), before) << name;
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.map", "b.raw", "c.pal", "good.map"}));
    }

    const Bytes before = wordBytes({0x1000, 0x2C05});
};

TEST_F(Usage, MalformedLinesGetTheUsageAndTouchNothing)
{
    const std::vector<std::vector<std::string>> cases{
        {},
        {"-m"},
        {"-m", "-t", "b.raw"},
        {"a.map"},
        {"-q", "a.map"},
        {"-", "a.map"},
        {"-m", "good.map", "bogus"},
        {"-m", "good.map", "-t", "b.raw", "-p"},
        {"-x", "a", "-m"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = run(arguments);
        EXPECT_EQ(result.output, usageFor("tileport"));
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitStatus, 1);
        expectNothingTouched();
    }
}

TEST_F(Usage, NamesTheProgramAsItWasInvoked)
{
    RunOptions options;
    options.invocationName = "./bin/%s tool";
    const RunResult result = run({"-z", "x"}, options);
    EXPECT_EQ(result.output, usageFor("./bin/%s tool"));
    EXPECT_EQ(result.exitStatus, 1);
}

} // namespace

} // namespace tileport
