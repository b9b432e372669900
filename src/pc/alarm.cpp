// The alarm on the console's speaker and delay.
#include "pc/alarm.h"

#include "pc/console.h"

namespace dbdel {
namespace {

constexpr int kFirstToneHz = 400;
constexpr int kToneLimitHz = 1200;
constexpr int kToneStepHz = 100;
constexpr int kToneMs = 10;

}  // namespace

void SoundAlarm() {
  for (int hz = kFirstToneHz; hz < kToneLimitHz; hz += kToneStepHz) {
    ConsoleSound(hz);
    ConsoleDelay(kToneMs);
    ConsoleNoSound();
  }
}

}  // namespace dbdel
