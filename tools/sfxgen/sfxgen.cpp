// Writes the app's short sound effects as 16-bit mono WAV files.
// Usage: corvane-sfxgen OUTDIR
// Everything is computed from fixed formulas and a fixed-seed noise source, so the
// output is the same on every machine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A tiny deterministic noise source (xorshift32), so that no library's generator is involved.
struct Noise {
  uint32_t s = 0x9E3779B9u;
  double next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s / 4294967295.0) * 2.0 - 1.0;
  }
};

Samples silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

// Adds src into dst starting at `at` seconds.
void mixAt(Samples& dst, const Samples& src, double at, double gain = 1.0) {
  const size_t off = static_cast<size_t>(at * kRate);
  if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0);
  for (size_t i = 0; i < src.size(); ++i) dst[off + i] += src[i] * gain;
}

// A sine tone whose frequency glides from f0 to f1, with a short attack and an exponential decay.
Samples tone(double seconds, double f0, double f1, double attack, double decay, double harmonics = 0.0) {
  Samples out(static_cast<size_t>(seconds * kRate));
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kRate;
    const double k = t / seconds;
    const double f = f0 + (f1 - f0) * k;
    phase += 2 * kPi * f / kRate;
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    out[i] = env * (std::sin(phase) + harmonics * std::sin(2 * phase) + harmonics * 0.5 * std::sin(3 * phase));
  }
  return out;
}

// Band-limited noise: white noise through a one-pole low-pass, shaped by an envelope.
Samples swish(double seconds, double cutoff, double attack, double decay, Noise& noise) {
  Samples out(static_cast<size_t>(seconds * kRate));
  const double a = std::exp(-2 * kPi * cutoff / kRate);
  double lp = 0.0, prev = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kRate;
    lp = (1 - a) * noise.next() + a * lp;
    const double hp = lp - prev;  // takes the rumble out
    prev = lp;
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    out[i] = env * (lp * 0.6 + hp * 2.0);
  }
  return out;
}

// Scales to the given peak and fades the last few milliseconds to avoid a click.
void finish(Samples& s, double peak) {
  double m = 0.0;
  for (double v : s) m = std::max(m, std::fabs(v));
  if (m > 0) for (double& v : s) v = v / m * peak;
  const size_t fade = std::min<size_t>(s.size(), kRate / 200);
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= double(i) / fade;
}

bool writeWav(const std::string& path, const Samples& s) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(b, 1, 4, f); };
  auto u16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(b, 1, 2, f); };
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f); u32(36 + dataBytes); std::fwrite("WAVE", 1, 4, f);
  std::fwrite("fmt ", 1, 4, f); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
  std::fwrite("data", 1, 4, f); u32(dataBytes);
  for (double v : s) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  return std::fclose(f) == 0;
}

Samples plop() {
  Samples s = tone(0.09, 520, 180, 0.002, 0.03, 0.15);
  finish(s, 0.8);
  return s;
}

Samples error() {
  Samples s = silence(0.32);
  mixAt(s, tone(0.13, 196, 185, 0.004, 0.09, 0.6), 0.0);
  mixAt(s, tone(0.16, 147, 139, 0.004, 0.11, 0.6), 0.15);
  finish(s, 0.75);
  return s;
}

Samples cuckoo() {
  Samples s = silence(0.7);
  mixAt(s, tone(0.26, 659, 652, 0.03, 0.16, 0.08), 0.0);
  mixAt(s, tone(0.38, 523, 518, 0.03, 0.2, 0.08), 0.28);
  finish(s, 0.7);
  return s;
}

Samples award() {
  Samples s = silence(0.75);
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int i = 0; i < 4; ++i) mixAt(s, tone(0.4, notes[i], notes[i], 0.004, 0.18, 0.25), i * 0.09, i == 3 ? 1.0 : 0.7);
  finish(s, 0.7);
  return s;
}

Samples cardFan(Noise& noise) {
  Samples s = silence(0.55);
  for (int i = 0; i < 14; ++i) {
    const double at = 0.03 * i + 0.004 * std::sin(i * 1.7);
    mixAt(s, swish(0.05, 2600 + 140 * (i % 4), 0.002, 0.012, noise), at, 0.6 + 0.4 * std::sin(kPi * i / 13.0));
  }
  finish(s, 0.6);
  return s;
}

Samples passturn() {
  Samples s = silence(0.22);
  mixAt(s, tone(0.09, 880, 880, 0.003, 0.04, 0.1), 0.0);
  mixAt(s, tone(0.12, 1175, 1175, 0.003, 0.05, 0.1), 0.07, 0.8);
  finish(s, 0.5);
  return s;
}

Samples draw(Noise& noise) {
  Samples s = swish(0.16, 1800, 0.02, 0.05, noise);
  finish(s, 0.55);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  Noise noise;
  const std::vector<std::pair<std::string, Samples>> files = {
      {"plop2.wav", plop()},         {"error.wav", error()},       {"cuckoo.wav", cuckoo()},
      {"award.wav", award()},        {"cardFan1.wav", cardFan(noise)}, {"passturn.wav", passturn()},
      {"draw.wav", draw(noise)},
  };
  for (const auto& [name, samples] : files) {
    const std::string path = dir + "/" + name;
    if (!writeWav(path, samples)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
