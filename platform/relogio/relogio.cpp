// Relógio e data do hospedeiro.
#include "platform/relogio/relogio.h"

#include <chrono>
#include <ctime>
#include <thread>

Instante agora() {
    using namespace std::chrono;
    auto t = system_clock::now();
    std::time_t s = system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    // Comes from the same t as the fields above, so both describe one instant.
    int ms = static_cast<int>(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

int64_t relogioMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void dormeMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
