#include "tileport/commandLine.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tileport {

namespace {

using Names = std::deque<std::string>;

CommandLine read(std::vector<const char*> arguments)
{
    return readCommandLine(arguments);
}

struct RefusedCase {
    std::vector<const char*> arguments;
    Malformed reason;
};

TEST(CommandLine, RefusesMalformedLines)
{
    const std::vector<RefusedCase> cases{
        {{}, Malformed::noCommands},
        {{"-m"}, Malformed::missingValue},
        {{"-x"}, Malformed::missingValue},
        {{"-m", "-t", "b.raw"}, Malformed::valueIsCommand},
        {{"-p", "-"}, Malformed::valueIsCommand},
        {{"a.map"}, Malformed::notACommand},
        {{"-q", "a.map"}, Malformed::unknownCommand},
        {{"-", "a.map"}, Malformed::unknownCommand},
        {{"-M", "a.map"}, Malformed::unknownCommand},
        {{"-m", "good.map", "bogus"}, Malformed::notACommand},
        {{"-m", "good.map", "-t"}, Malformed::missingValue},
        {{"", "a.map"}, Malformed::notACommand},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const CommandLine result = read(cases[i].arguments);
        ASSERT_TRUE(std::holds_alternative<Malformed>(result));
        EXPECT_EQ(std::get<Malformed>(result), cases[i].reason);
    }
}

struct AcceptedCase {
    std::vector<const char*> arguments;
    Names maps, tiles, palettes;
};

TEST(CommandLine, QueuesInTheOrderGiven)
{
    const std::vector<AcceptedCase> cases{
        {{"-p", "a.pal", "-t", "b.raw", "-m", "c.map"}, {"c.map"}, {"b.raw"}, {"a.pal"}},
        {{"-m", "a.map", "-m", "a.map"}, {"a.map", "a.map"}, {}, {}},
        {{"-x", "one", "-x", "two"}, {"one.map", "two.map"}, {"one.raw", "two.raw"}, {"one.pal", "two.pal"}},
        {{"-mfoo", "a.map", "-tiles", "b.raw", "-palette", "c.pal"}, {"a.map"}, {"b.raw"}, {"c.pal"}},
        {{"-x", "-lvl"}, {"-lvl.map"}, {"-lvl.raw"}, {"-lvl.pal"}},
        {{"-m", "", "-x", "dir/sub.v2/name"}, {"", "dir/sub.v2/name.map"}, {"dir/sub.v2/name.raw"}, {"dir/sub.v2/name.pal"}},
        {{"-t", "x.raw", "-x", "g", "-t", "y.raw"}, {"g.map"}, {"x.raw", "g.raw", "y.raw"}, {"g.pal"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const CommandLine result = read(cases[i].arguments);
        const auto* queues = std::get_if<WorkQueues>(&result);
        ASSERT_NE(queues, nullptr);
        EXPECT_EQ(queues->maps, cases[i].maps);
        EXPECT_EQ(queues->tiles, cases[i].tiles);
        EXPECT_EQ(queues->palettes, cases[i].palettes);
    }
}

// Derived names are built at full length, however long the group name.
TEST(CommandLine, LongGroupNamesKeepEveryCharacter)
{
    const std::string group(1000, 'g');
    const CommandLine result = read({"-x", group.c_str()});
    const auto& queues = std::get<WorkQueues>(result);
    EXPECT_EQ(queues.maps, Names{group + ".map"});
    EXPECT_EQ(queues.tiles, Names{group + ".raw"});
    EXPECT_EQ(queues.palettes, Names{group + ".pal"});
}

} // namespace

} // namespace tileport
