#include "sitecheck/engine/dtdmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

using namespace vt;

namespace {

// The rule stated plainly: add at the end, remove the first of that name.
std::vector<std::string> referenceNames(std::string_view text, std::vector<std::string> list)
{
    bool adding = true;
    std::string name;
    auto endName = [&] {
        if (name.empty())
            return;
        if (adding) {
            list.push_back(name);
        } else if (auto it = std::find(list.begin(), list.end(), name); it != list.end()) {
            list.erase(it);
        }
        name.clear();
    };
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '#')
            name += c;
        else if (c == '+' || c == '-')
            adding = c == '+';
        else
            endName();
    }
    endName();
    return list;
}

} // namespace

TEST(DefinitionNames, AddsRemovesAndKeepsDuplicatesInOrder)
{
    const struct {
        const char *text;
        std::vector<std::string> before;
        std::vector<std::string> names;
    } cases[] = {
        {"(LI)+", {}, {"LI"}},
        {"(#PCDATA|A|B)*-(A)", {}, {"#PCDATA", "B"}},
        {"(A|B|A)-(A)+(C)", {}, {"B", "A", "C"}},
        {"-(X|A)", {"A", "Y", "A"}, {"Y", "A"}},
        {"(A)-(A|A|A)", {"A"}, {}},
        {"(P)+(P)-(Q)", {}, {"P", "P"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> list = c.before;
        DefinitionNames(c.text, list);
        EXPECT_EQ(list, c.names) << c.text;
    }
}

TEST(DefinitionNames, AgreesWithThePlainRuleOnRandomDefinitions)
{
    std::mt19937 random(13);
    const char alphabet[] = "AB C|+-()#,";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        std::vector<std::string> before;
        for (unsigned i = random() % 4; i > 0; --i)
            before.push_back(random() % 2 ? "A" : "B");
        std::vector<std::string> list = before;
        DefinitionNames(text, list);
        EXPECT_EQ(list, referenceNames(text, before)) << text;
    }
}
