/*
 * Checks the rules that turn raw scan findings into the list shown to a user, as plain function
 * calls without a bus or a clock. A device counts as low energy by the text of its address, a name
 * is kept if it starts with one of the prefixes, and the ordering step sorts and removes repeats.
 * The ordering relies on the low-energy rule to rank devices of equal name.
 */
#include <gtest/gtest.h>

#include "labelprinter/ble.hpp"

namespace labelprinter {
namespace {

TEST(BleDevice, IsLowEnergyByAddressText) {
  struct Case {
    const char* address;
    bool low_energy;
  };
  // "random" counts in any letter case, while "dev_C" must match exactly.
  for (const Case& c : {Case{"/org/bluez/hci0/dev_C0_11_22_33_44_55", true},
                        Case{"/org/bluez/hci0/dev_c0_11_22_33_44_55", false},  // "dev_C" is case-sensitive
                        Case{"/org/bluez/hci0/dev_AA_11_22_33_44_55", false},
                        Case{"random:AA:BB", true},
                        Case{"RaNdOm", true},
                        Case{"", false}}) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((BleDevice{"x", c.address}.is_low_energy()), c.low_energy) << c.address;
  }
}

TEST(BleScan, NamesMatchUpperCasedPrefixes) {
  const auto defaults = default_scan_prefixes();
  struct Case {
    const char* name;
    bool listed;
  };
  // The name is upper-cased before the comparison, which is anchored at its start: "b21" matches,
  // " M2" fails on its leading space.
  for (const Case& c : {Case{"M2_H-1234", true}, Case{"m2_lower", true}, Case{"b21", true}, Case{"D110", true},
                        Case{"N1", true}, Case{"Q1", false}, Case{"", false}, Case{" M2", false}}) {
    EXPECT_EQ(name_matches_prefixes(c.name, defaults), c.listed) << c.name;
  }
  EXPECT_TRUE(name_matches_prefixes("q1", {"Q"}));
  // An empty prefix list matches nothing; it does not mean "no filter".
  EXPECT_FALSE(name_matches_prefixes("M2", {}));
}

TEST(BleScan, OrdersByNameBytesThenLowEnergyAndCollapsesRepeatedAddresses) {
  struct Case {
    const char* what;
    std::vector<BleDevice> found;
    std::vector<BleDevice> listed;
  };
  // Repeats are dropped only between neighbours of the sorted list. M2/a, N1/b, M2/a sorts to
  // M2/a, M2/a, N1/b and loses one entry, while M2/a, N1/b, Z9/a keeps both uses of "a" because N1
  // stands between them.
  const std::vector<Case> cases = {
      {"bytes order: upper case before lower, shorter prefix first",
       {{"m2", "a"}, {"M2_H", "b"}, {"M2", "c"}, {"B1", "d"}},
       {{"B1", "d"}, {"M2", "c"}, {"M2_H", "b"}, {"m2", "a"}}},
      {"equal names: low energy first, otherwise found order kept",
       {{"M2", "/x/dev_11"}, {"M2", "/x/dev_22"}, {"M2", "/x/dev_C3"}, {"M2", "RANDOM-4"}},
       {{"M2", "/x/dev_C3"}, {"M2", "RANDOM-4"}, {"M2", "/x/dev_11"}, {"M2", "/x/dev_22"}}},
      {"consecutive repeats of an address collapse to the first",
       {{"M2", "a"}, {"M2", "a"}, {"M2", "a"}, {"N1", "b"}},
       {{"M2", "a"}, {"N1", "b"}}},
      {"a repeated address that does not end up adjacent stays",
       {{"M2", "a"}, {"N1", "b"}, {"Z9", "a"}},
       {{"M2", "a"}, {"N1", "b"}, {"Z9", "a"}}},
      {"repeats are judged after sorting",
       {{"M2", "a"}, {"N1", "b"}, {"M2", "a"}},
       {{"M2", "a"}, {"N1", "b"}}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(order_scan_results(c.found), c.listed) << c.what;
}

}  // namespace
}  // namespace labelprinter
