// What the command runners' tests share: a folder of record files, the
// runners' streams, and a fixed day for the links.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/run.hpp"
#include "form/child_info.hpp"
#include "labelprinter/path_text.hpp"
#include "mailto/mailto.hpp"
#include "record/record_file.hpp"
#include "sample_record.hpp"

namespace tovira::cli::testing {

using namespace std::chrono_literals;

inline constexpr std::chrono::year_month_day kDay = 2027y / std::chrono::January / 4d;

// A short record (its code is not dense even on 50 x 30 mm), for a family
// of three.
inline ChildInfo sibling(std::string first_name) {
  ChildInfo info;
  info.first_name = std::move(first_name);
  info.last_name = "Lee";
  info.parent_guardian_name = "Sam Lee";
  info.primary_phone = "555 123 4567";
  return info;
}

class CliRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("tovira-cli-") + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A record file saved as the window saves it.
  std::filesystem::path save(const std::string& file, const ChildInfo& info) const {
    const auto path = dir_ / file;
    EXPECT_TRUE(save_record(path, info));
    return path;
  }
  // A file of the given bytes.
  std::filesystem::path write(const std::string& file, const std::string& bytes) const {
    const auto path = dir_ / file;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string name_of(const std::filesystem::path& path) { return labelprinter::path_to_utf8(path); }

  RunContext context(labelprinter::Clock& clock = labelprinter::steady_clock(), std::stop_token stop = {}) {
    return RunContext{out_, err_, kDay, clock, std::move(stop)};
  }

  std::filesystem::path dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

}  // namespace tovira::cli::testing
