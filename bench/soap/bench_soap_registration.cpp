// Registration runs once per process, so every sample is a fresh child process of this program:
//   registrations  times registerBindings() (the registries' first use included);
//   baseline       times the same first use of the registries alone;
//   dlopen         times loading libcorvanta_patch.so, whatever its load block does.
// Each child reports wall-clock and CPU time (of its thread); on a loaded machine the wall clock also counts
// the time spent waiting for a core. The parent prints median, minimum and maximum of both.
#include "webservices/registrations.h"

#include <corvanta/soap/registry.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times one action: wall-clock and CPU milliseconds.
template <typename Action> void timed(Action action, double& wall, double& cpu) {
    const double cpuStart = cpuMs();
    const auto start = Clock::now();
    action();
    wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    cpu = cpuMs() - cpuStart;
}

int child(const char* mode) {
    double wall = -1, cpu = -1;
    if (std::strcmp(mode, "registrations") == 0) {
        timed([] { corvanta::webservices::registerBindings(); }, wall, cpu);
        if (corvanta::soap::invokableRegistry().interfaces().size() != 4)
            return 1;
    } else if (std::strcmp(mode, "baseline") == 0) {
        timed([] { corvanta::soap::remotableTypeRegistry(); }, wall, cpu);
    } else if (std::strcmp(mode, "dlopen") == 0) {
        void* handle = nullptr;
        timed([&] { handle = dlopen(CORVANTA_PATCH_LIBRARY, RTLD_NOW | RTLD_LOCAL); }, wall, cpu);
        if (!handle) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
    } else {
        return 2;
    }
    std::printf("%.6f %.6f\n", wall, cpu);
    return 0;
}

struct Summary {
    double median, min, max;
};

Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

bool sample(const QString& self, const char* mode, int runs, Summary& wall, Summary& cpu) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        // The library's load block may make a GUI application; without a display it must not look for one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(self, {QStringLiteral("--child"), QString::fromLatin1(mode)});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "%s: child failed: %s\n", mode, process.readAllStandardError().constData());
            return false;
        }
        const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
        walls.push_back(parts.value(0).toDouble());
        cpus.push_back(parts.value(1).toDouble());
    }
    wall = summarise(walls);
    cpu = summarise(cpus);
    return true;
}

void print(const char* what, const Summary& wall, const Summary& cpu) {
    std::printf(
        "%-34s wall median %7.3f ms (min %.3f, max %.3f)   cpu median %7.3f ms (min %.3f, max %.3f)\n", what,
        wall.median, wall.min, wall.max, cpu.median, cpu.min, cpu.max);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2]);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    const QString self = QCoreApplication::applicationFilePath();
    Summary regWall{}, regCpu{}, baseWall{}, baseCpu{}, loadWall{}, loadCpu{};
    if (!sample(self, "registrations", runs, regWall, regCpu) ||
        !sample(self, "baseline", runs, baseWall, baseCpu))
        return 1;
    std::printf("fresh processes per measure: %d\n", runs);
    print("registerBindings (4 bindings):", regWall, regCpu);
    print("registries' first use alone:", baseWall, baseCpu);
    if (QFileInfo::exists(QStringLiteral(CORVANTA_PATCH_LIBRARY)) &&
        sample(self, "dlopen", runs, loadWall, loadCpu))
        print("dlopen libcorvanta_patch.so:", loadWall, loadCpu);
    const double added = regCpu.median - baseCpu.median;
    std::printf("CPU time the registrations add: %.3f ms (goal under 10 ms: %s); wall clock %.3f ms\n", added,
                added < 10.0 ? "met" : "NOT met", regWall.median - baseWall.median);
    return 0;
}
