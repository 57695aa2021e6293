// Label composition per preset and PNG encoding; every label should compose
// in well under 10 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "label/label.hpp"
#include "label/sticker.hpp"
#include "labelprinter/png.hpp"
#include "qr/qr_image.hpp"
#include "sample_uris.hpp"

namespace {

using tovira::LabelPreset;

// Rendered on the first call and shared by reference afterwards. The result is dereferenced
// unchecked, so the typical URI has to fit a QR code.
const tovira::QrImage& typical_qr() {
  static const tovira::QrImage qr = *tovira::render_qr(tovira::bench::typical_uri(), tovira::QrBackground::Solid);
  return qr;
}

// The largest symbol: the longest sample URI that still renders.
const tovira::QrImage& version_40_qr() {
  // Binary search over the URI length, run once because the result is static. It takes fitting to
  // be monotone in length: the first probe is 2050, which becomes lo if it renders and hi if not,
  // and at most 12 probes close the gap.
  static const tovira::QrImage qr = [] {
    // 100 is above the 78 bytes of the fixed URI head, so uri_of_length returns exactly the length
    // asked for.
    std::size_t lo = 100, hi = 4000;  // renders at lo, not at hi
    while (hi - lo > 1) {
      const std::size_t mid = (lo + hi) / 2;
      (tovira::render_qr(tovira::bench::uri_of_length(mid), tovira::QrBackground::Solid) ? lo : hi) = mid;
    }
    // Here hi is lo + 1. The probes kept only the length, so the winner is rendered again.
    return *tovira::render_qr(tovira::bench::uri_of_length(lo), tovira::QrBackground::Solid);
  }();
  return qr;
}

void compose(benchmark::State& state, LabelPreset preset, const std::string& first, const std::string& last) {
  // Fetched before the loop, so a first-call render is not timed as composition.
  const tovira::QrImage& qr = typical_qr();
  state.counters["qr_px"] = qr.width;
  for (auto _ : state) benchmark::DoNotOptimize(tovira::compose_m2_label(qr, preset, first, last));
}

// With the phone line: on the landscape labels the name is fitted again,
// size by size, to make room for it.
void compose_phone(benchmark::State& state, LabelPreset preset, const std::string& first, const std::string& last) {
  const tovira::QrImage& qr = typical_qr();
  for (auto _ : state) benchmark::DoNotOptimize(tovira::compose_m2_label(qr, preset, first, last, "(503) 555-0199"));
}

void sticker(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tovira::compose_sticker(typical_qr()));
}

void sticker_phone(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tovira::compose_sticker(typical_qr(), "Ana", "Lee", "(503) 555-0199"));
}

// The label is composed ahead of the loop, leaving only the PNG encoding timed.
void encode_label(benchmark::State& state) {
  const auto label = tovira::compose_m2_label(typical_qr(), LabelPreset::Mm50x30, "Ana", "Lee");
  for (auto _ : state) benchmark::DoNotOptimize(labelprinter::encode_png(label));
}

void encode_version_40(benchmark::State& state) {
  // Converted to RGBA outside the loop, since only the encoding is measured.
  const auto image = tovira::color_image_to_rgba(version_40_qr());
  state.counters["qr_px"] = image.width;
  for (auto _ : state) benchmark::DoNotOptimize(labelprinter::encode_png(image));
}

const std::string kLongName(60, 'W');  // falls back to the smallest size: the most measuring

BENCHMARK_CAPTURE(compose, Mm50x30, LabelPreset::Mm50x30, "Ana", "Lee")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose, Mm40x30, LabelPreset::Mm40x30, "Ana", "Lee")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose, Mm50x70, LabelPreset::Mm50x70, "Ana", "Lee")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose, Mm40x40, LabelPreset::Mm40x40, "Ana", "Lee")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose, Mm25x25QrOnly, LabelPreset::Mm25x25QrOnly, "Ana", "Lee")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose, Mm50x30_long_name, LabelPreset::Mm50x30, kLongName, kLongName)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose, Mm50x70_long_name, LabelPreset::Mm50x70, kLongName, kLongName)
    ->Unit(benchmark::kMillisecond);
// Scripts in installed fonts: Telugu, and 31 kanji that fit only at the smallest size.
BENCHMARK_CAPTURE(compose, Mm50x30_telugu, LabelPreset::Mm50x30, "లక్ష్మి", "రెడ్డి")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose, Mm50x30_kanji31, LabelPreset::Mm50x30,
                  "東京都千代田区丸の内一丁目二番三号霞が関ビルディング四十五階", "")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose_phone, Mm50x30, LabelPreset::Mm50x30, "Ana", "Lee")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose_phone, Mm50x70, LabelPreset::Mm50x70, "Ana", "Lee")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compose_phone, Mm40x40, LabelPreset::Mm40x40, "Ana", "Lee")->Unit(benchmark::kMillisecond);
// Set below the readable size already: the phone is left out without a try.
BENCHMARK_CAPTURE(compose_phone, Mm50x30_long_name, LabelPreset::Mm50x30, kLongName, kLongName)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sticker)->Unit(benchmark::kMillisecond);
BENCHMARK(sticker_phone)->Unit(benchmark::kMillisecond);
BENCHMARK(encode_label)->Unit(benchmark::kMillisecond);
BENCHMARK(encode_version_40)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
