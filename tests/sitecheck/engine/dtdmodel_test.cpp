/*
 * Checks the parser that turns a definition text into a list of names, and the two name-sorted
 * lists, by comparing them with slow but obvious counterparts. Names are compared with
 * referenceNames; the lists are mirrored step by step in plain vectors of pointers. Fixed cases
 * pin down the rules, and seeded random input looks for disagreements between the two sides. The
 * lists own their items and the vectors only point at them, so each insertion and removal has to
 * be made on both sides.
 */
#include "sitecheck/engine/dtdmodel.h"
#include "sitecheck/engine/asciitext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

using namespace vt;

namespace {

// The rule stated plainly: add at the end, remove the first of that name.
std::vector<std::string> referenceNames(std::string_view text, std::vector<std::string> list)
{
    // The sign stays in force across groups until another one is met, so "(P)+(P)-(Q)" adds P
    // twice; a text with no sign at all only adds.
    bool adding = true;
    std::string name;
    auto endName = [&] {
        // Two separators in a row, as in ")*", get here with nothing collected and must not add an
        // empty name.
        if (name.empty())
            return;
        if (adding) {
            list.push_back(name);
        } else if (auto it = std::find(list.begin(), list.end(), name); it != list.end()) {
            // Takes out one occurrence; removing a name that is absent does nothing.
            list.erase(it);
        }
        name.clear();
    };
    for (char c : text) {
        // A sign does not end the name being collected. In "A-B" the letters join to AB, and the
        // minus decides that AB is removed.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '#')
            name += c;
        else if (c == '+' || c == '-')
            adding = c == '+';
        else
            endName();
    }
    // The text may stop in the middle of a name, with no separator left to finish it.
    endName();
    return list;
}

} // namespace

// Removal works on names that were in the list beforehand too. For "-(X|A)" on A, Y, A, the
// unknown X is ignored and the first A goes, which leaves Y, A.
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
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(13);
    const char alphabet[] = "AB C|+-()#,";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        // The minus one keeps the terminating zero of the array out of the choice.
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

// The lists searched by name keep the order and the answers of the plain
// walks they replaced: names in byte order, a new item before its namesakes,
// the first in that order answering a search.
TEST(DtdLists, AgreeWithThePlainRuleOnRandomChanges)
{
    std::mt19937 random(7);
    const char *names[] = {"A", "a", "B", "b", "AB", "Ab", "ab", "C"};
    for (int round = 0; round < 300; ++round) {
        TElemList elements;
        TNvpList<TAttrDef> pairs;
        std::vector<const TElemDef *> plainElements;
        std::vector<const TAttrDef *> plainPairs;
        // Stops at the first name that is not smaller, so a new item lands in front of those with
        // an equal name.
        auto insertAt = [](auto &plain, const auto *item) {
            auto at = plain.begin();
            while (at != plain.end() && (*at)->Name < item->Name)
                ++at;
            plain.insert(at, item);
        };
        for (int step = 0; step < 40; ++step) {
            const std::string name = names[random() % std::size(names)];
            switch (random() % 4) {
            case 0:
            // Two of the four outcomes insert, so the lists tend to grow and collect namesakes.
            case 1: {
                auto def = std::make_unique<TElemDef>();
                def->Name = name;
                // The list takes ownership and returns the pointer that the plain vector
                // remembers.
                insertAt(plainElements, elements.InsertSorted(std::move(def)));
                insertAt(plainPairs, pairs.InsertSorted(std::make_unique<TAttrDef>(name, std::string())));
                break;
            }
            case 2:
                if (!plainElements.empty()) {
                    // Both plain vectors receive the same names at the same places, so one index
                    // fits both.
                    const size_t at = random() % plainElements.size();
                    elements.Remove(plainElements[at]);
                    plainElements.erase(plainElements.begin() + std::ptrdiff_t(at));
                    pairs.Remove(plainPairs[at]);
                    plainPairs.erase(plainPairs.begin() + std::ptrdiff_t(at));
                }
                break;
            default: {
                const TElemDef *found = nullptr;
                const TElemDef *other = nullptr;
                // Elements are found without regard to case. With "A" and "a" both present, either
                // search finds "A", since capitals come first in byte order, and the other match
                // is the next one after it.
                for (const TElemDef *e : plainElements) {
                    if (!found && ascii::IEquals(e->Name, name))
                        found = e;
                    else if (found && !other && ascii::IEquals(e->Name, name))
                        other = e;
                }
                EXPECT_EQ(elements.FindElement(name), found) << name;
                EXPECT_EQ(elements.FindOtherElement(name, found), other) << name;
                const TAttrDef *exact = nullptr;
                for (const TAttrDef *p : plainPairs)
                    if (!exact && p->Name == name)
                        exact = p;
                EXPECT_EQ(pairs.FindByName(name), exact) << name;
            }
            }
            // The sizes must agree before the loop below uses one index on both sides.
            ASSERT_EQ(elements.Count(), int(plainElements.size()));
            ASSERT_EQ(pairs.Count(), int(plainPairs.size()));
            for (size_t i = 0; i < plainElements.size(); ++i) {
                EXPECT_EQ(elements.ItemAt(int(i)), plainElements[i]);
                EXPECT_EQ(elements.IndexOf(plainElements[i]), int(i));
                EXPECT_EQ(pairs.ItemAt(int(i)), plainPairs[i]);
            }
        }
        // Also requires sorting to leave items with equal names in the order they had.
        elements.SortByName();
        for (size_t i = 0; i < plainElements.size(); ++i)
            EXPECT_EQ(elements.ItemAt(int(i)), plainElements[i]); // already in order: unchanged
    }
}
