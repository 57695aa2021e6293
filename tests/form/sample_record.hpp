// The worked example record, shared by the form's and the record file's tests.
#pragma once

#include <chrono>

#include "form/child_info.hpp"

namespace tovira {

inline ChildInfo ana_lee() {
  using namespace std::chrono_literals;
  ChildInfo c;
  c.first_name = "Ana";
  c.last_name = "Lee";
  c.nick_name = "Annie";
  c.parent_guardian_name = "Sam Lee";
  c.gender = "Girl";
  c.date_of_birth = 2018y / std::chrono::March / 4d;
  c.height_inches = "42";
  c.weight_pounds = "40.5";
  c.eyes = "brown";
  c.hair = "black";
  c.glasses = "no";
  c.health_notes = "Peanut allergy\nCarries an inhaler";
  c.primary_phone = "555 123 4567";
  c.alternate_phones = "555-765-4321\n";
  c.address = "12 Oak St";
  c.city = "Springfield";
  c.state = "IL";
  c.zip = "62701";
  return c;
}

}  // namespace tovira
