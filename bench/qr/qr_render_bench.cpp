// render_qr on the largest symbol and on a typical record; the largest
// should stay well under 8 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "mailto_fixture.hpp"
#include "qr/qr_image.hpp"
#include "qr/qr_segments.hpp"

namespace {

// The longest mailto URI that still fits version 40: a percent-encoded
// body grown until one more note no longer fits, then cut to fit exactly.
// Past 900 bytes the level is L.
bool fits(const std::string& uri) { return tovira::plan_qr_segments(uri, tovira::QrEcLevel::L).has_value(); }

std::string longest_version_40_uri() {
  std::string body;
  std::string best;
  for (int i = 1;; ++i) {
    body += "Note " + std::to_string(i) + ": Takes 5 ml ALBUTEROL at 08:00, call Dr. Patel (503) 555-01" +
            std::to_string(10 + i % 90) + "\n";
    std::string uri = tovira::qr_test::mailto_uri("Mateo Díaz-Ruiz 12/1/26", body);
    if (!fits(uri)) break;
    best = std::move(uri);
  }
  // Add single bytes while it still renders.
  while (fits(best + "a")) best += "a";
  return best;
}

void render(benchmark::State& state, const std::string& payload, tovira::QrBackground background) {
  const auto probe = tovira::render_qr(payload, background);
  if (!probe) {
    state.SkipWithError(probe.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto image = tovira::render_qr(payload, background);
    benchmark::DoNotOptimize(image);
  }
  state.counters["bytes"] = static_cast<double>(payload.size());
  state.counters["side_px"] = probe->width;
}

void BM_RenderVersion40(benchmark::State& state) {
  static const std::string payload = longest_version_40_uri();
  render(state, payload, tovira::QrBackground::Solid);
}

void BM_RenderVersion40Transparent(benchmark::State& state) {
  static const std::string payload = longest_version_40_uri();
  render(state, payload, tovira::QrBackground::Transparent);
}

void BM_RenderTypicalRecord(benchmark::State& state) {
  static const std::string payload = tovira::qr_test::realistic_mailto();
  render(state, payload, tovira::QrBackground::Solid);
}

BENCHMARK(BM_RenderVersion40)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderVersion40Transparent)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderTypicalRecord)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
