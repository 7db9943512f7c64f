#include "toolkit/zm_kiss_fft.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

static_assert(std::is_same_v<kiss_fft_scalar, float>, "the single-precision KissFFT build");
static_assert(sizeof(ZmComplex) == sizeof(kiss_fft_cpx) &&
              offsetof(kiss_fft_cpx, r) == offsetof(ZmComplex, r) &&
              offsetof(kiss_fft_cpx, i) == offsetof(ZmComplex, i));

namespace {

// value truncated toward zero and held to the range of T; NaN gives 0.
template <class T>
T TruncateClamped(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<T>::min();
  constexpr double hi = std::numeric_limits<T>::max();
  return static_cast<T>(std::clamp(value, lo, hi));  // the conversion truncates
}

// The first min(count, size) samples, then zeros; no samples at all for a null pointer.
template <class T>
void CopyPadded(const T* samples, int count, std::vector<float>& target) {
  std::size_t used = samples ? std::min<std::size_t>(std::max(count, 0), target.size()) : 0;
  std::transform(samples, samples + used, target.begin(),
                 [](T s) { return static_cast<float>(s); });
  std::fill(target.begin() + static_cast<std::ptrdiff_t>(used), target.end(), 0.0f);
}

}  // namespace

CZmKissFft::CZmKissFft(int n, double /*sampleRate*/) : n_(n) {
  if (n <= 0 || n % 2 != 0) throw std::invalid_argument("FFT size must be even and positive");
  forward_ = kiss_fftr_alloc(n, 0, nullptr, nullptr);
  inverse_ = kiss_fftr_alloc(n, 1, nullptr, nullptr);
  if (!forward_ || !inverse_) {
    std::free(forward_);
    std::free(inverse_);
    throw std::bad_alloc();
  }
  timeData_.assign(static_cast<std::size_t>(n), 0.0f);
  m_freqData.assign(static_cast<std::size_t>(n / 2 + 1), ZmComplex{0.0f, 0.0f});
}

CZmKissFft::~CZmKissFft() {
  kiss_fftr_free(forward_);
  kiss_fftr_free(inverse_);
}

int CZmKissFft::SetTimeData(const short* samples, int count) {
  CopyPadded(samples, count, timeData_);
  return n_;
}

int CZmKissFft::SetTimeData(const float* samples, int count) {
  CopyPadded(samples, count, timeData_);
  return n_;
}

void CZmKissFft::Transform(FftDirection direction) {
  auto* freq = reinterpret_cast<kiss_fft_cpx*>(m_freqData.data());
  if (direction == FftDirection::kForward)
    kiss_fftr(forward_, timeData_.data(), freq);
  else
    kiss_fftri(inverse_, freq, timeData_.data());
}

namespace {

// sqrt(re² + im²), the sum formed in double, the root taken in single precision.
inline float BinAmplitude(const ZmComplex& c) {
  double power = static_cast<double>(c.r) * c.r + static_cast<double>(c.i) * c.i;
  return std::sqrt(static_cast<float>(power));
}

}  // namespace

double CZmKissFft::Magnitude(std::size_t bin) const {
  if (bin >= m_freqData.size()) return 0.0;
  return BinAmplitude(m_freqData[bin]) / std::sqrt(static_cast<double>(m_freqData.size()));
}

void CZmKissFft::GetMagnitudes(std::span<std::int32_t> out, int fullScale) const {
  std::size_t m = std::min(out.size(), m_freqData.size());
  const double norm = std::sqrt(static_cast<double>(m_freqData.size()));
  double factor = 1.0;
  if (fullScale != 0) {
    float largest = 0.0f;
    for (std::size_t i = 0; i < m; ++i) largest = std::max(largest, BinAmplitude(m_freqData[i]));
    double peak = largest / norm;
    if (peak > 0.0 && std::isfinite(peak)) factor = fullScale / peak;
  }
  for (std::size_t i = 0; i < m; ++i)
    out[i] = TruncateClamped<std::int32_t>(BinAmplitude(m_freqData[i]) / norm * factor);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(m), out.end(), 0);
}

void CZmKissFft::GetTimeSamples(std::span<std::int16_t> out, int fullScale) const {
  std::size_t m = std::min(out.size(), timeData_.size());
  double factor = 1.0;
  if (fullScale != 0) {
    // The largest absolute value, so that a deeper negative peak cannot overflow.
    double largest = 0.0;
    for (float v : timeData_) largest = std::max(largest, std::fabs(static_cast<double>(v)));
    if (largest > 0.0 && std::isfinite(largest)) factor = fullScale / largest;
  }
  for (std::size_t i = 0; i < m; ++i)
    out[i] = TruncateClamped<std::int16_t>(static_cast<double>(timeData_[i]) * factor);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(m), out.end(), std::int16_t{0});
}
