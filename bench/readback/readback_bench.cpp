// The read-back before a job or a save: the dots of the largest label with
// the densest code it prints, of the sticker and of the bare code with the
// largest symbol. Each should take well under 50 ms.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "label/label.hpp"
#include "label/label_plan.hpp"
#include "label/sticker.hpp"
#include "qr/qr_image.hpp"
#include "readback/read_back.hpp"
#include "sample_uris.hpp"

namespace {

using tovira::LabelPreset;

// The longest sample link for which `fits` holds (it holds at 100 bytes).
template <class Fits>
std::string longest_link(Fits fits) {
  std::size_t lo = 100, hi = 4000;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    (fits(tovira::bench::uri_of_length(mid)) ? lo : hi) = mid;
  }
  return tovira::bench::uri_of_length(lo);
}

struct Sample {
  std::string link;
  labelprinter::GrayImage dots;
};

// 50 x 70 mm (567 x 827 dots) with the longest link the label check lets
// print, name and phone line beside it.
const Sample& largest_label() {
  static const Sample sample = [] {
    const auto plan_for = [](const tovira::QrImage& qr) {
      return tovira::plan_label(LabelPreset::Mm50x70, qr.width, qr.height, "Ada", "Lovelace", "(503) 555-0199");
    };
    const std::string link = longest_link([&](const std::string& candidate) {
      const auto qr = tovira::render_qr(candidate, tovira::QrBackground::Solid);
      return qr && plan_for(*qr).qr_check.printable();
    });
    const tovira::QrImage qr = *tovira::render_qr(link, tovira::QrBackground::Solid);
    return Sample{link, tovira::printer_dots(tovira::draw_label(plan_for(qr), qr))};
  }();
  return sample;
}

const tovira::QrImage& version_40() {
  static const tovira::QrImage qr =
      *tovira::render_qr(longest_link([](const std::string& candidate) {
                           return tovira::render_qr(candidate, tovira::QrBackground::Solid).has_value();
                         }),
                         tovira::QrBackground::Solid);
  return qr;
}

void read(benchmark::State& state, const Sample& sample) {
  state.counters["bytes"] = static_cast<double>(sample.link.size());
  state.counters["dots"] = static_cast<double>(sample.dots.width) * sample.dots.height;
  for (auto _ : state) {
    const auto read_back = tovira::read_back(sample.dots, sample.link);
    if (!read_back) state.SkipWithError("the code did not read back");
    benchmark::DoNotOptimize(read_back);
  }
}

void label_50x70(benchmark::State& state) { read(state, largest_label()); }

void sticker_version_40(benchmark::State& state) {
  static const Sample sample = [] {
    const tovira::QrImage& qr = version_40();
    return Sample{qr.link, tovira::printer_dots(tovira::draw_sticker(
                               tovira::plan_sticker(qr.width, qr.height, "Ada", "Lovelace", "(503) 555-0199"), qr))};
  }();
  read(state, sample);
}

void qr_png_version_40(benchmark::State& state) {
  static const Sample sample =
      Sample{version_40().link, tovira::dots_on_paper(tovira::color_image_to_rgba(version_40()))};
  read(state, sample);
}

}  // namespace

BENCHMARK(label_50x70)->Unit(benchmark::kMillisecond);
BENCHMARK(sticker_version_40)->Unit(benchmark::kMillisecond);
BENCHMARK(qr_png_version_40)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
