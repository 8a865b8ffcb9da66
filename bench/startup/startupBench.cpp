// Starts the app offscreen several times and reports the time from process start to its
// first frame and to the launcher, and its peak resident memory.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Times a child process by comparing two readings of one clock: the parent notes the time just
// before the spawn, and the child prints its own stamps on stdout, which runOnce reads through a
// pipe. main runs the app once without counting it, then the asked number of times, and keeps the
// figures of the runs that ended well. The runs share one temporary data folder, removed before
// the summary is printed.
extern char** environ;

namespace {

// The child's stamps have this value subtracted from them, so they must be nanoseconds of the same
// monotonic clock.
long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Run {
  // -1 stands for a figure that was not reported.
  double firstFrameMs = -1, launcherMs = -1, peakRssMb = -1;
  bool ok = false;
};

Run runOnce(const std::string& app, const std::string& device, const std::string& dataHome) {
  Run r;
  int out[2];
  if (pipe(out) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, out[0]);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string s = *e;
    // The inherited values are left out, as a name given twice would leave it open which one the
    // child sees.
    if (s.rfind("QT_QPA_PLATFORM=", 0) == 0 || s.rfind("XDG_DATA_HOME=", 0) == 0 ||
        s.rfind("CORVANE_STARTUP_PROBE=", 0) == 0)
      continue;
    env.push_back(s);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("CORVANE_STARTUP_PROBE=1");
  env.push_back("XDG_DATA_HOME=" + dataHome);
  std::vector<char*> envp;
  // These pointers reach into the strings of env, so env must not grow or change until the spawn
  // is done.
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> args{app};
  if (!device.empty()) {
    args.push_back("--device");
    args.push_back(device);
  }
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const long long start = nowNs();
  const int rc = posix_spawn(&pid, app.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent has to give up its write end, or fgets below would never see the end of the stream
  // after the child exits.
  close(out[1]);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", app.c_str(), std::strerror(rc));
    close(out[0]);
    return r;
  }
  FILE* in = fdopen(out[0], "r");
  char line[256];
  long long firstFrame = 0, launcher = 0;
  long selfRss = -1;
  // The pipe is read to its end before wait4: a child blocked on a full pipe would never exit.
  while (in && std::fgets(line, sizeof line, in)) {
    long long t = 0;
    long kb = 0;
    if (std::sscanf(line, "corvane-startup first-frame %lld", &t) == 1) firstFrame = t;
    else if (std::sscanf(line, "corvane-startup launcher %lld", &t) == 1) launcher = t;
    else if (std::sscanf(line, "corvane-startup peak-rss-kb %ld", &kb) == 1) selfRss = kb;
  }
  if (in) std::fclose(in);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (firstFrame) r.firstFrameMs = (firstFrame - start) / 1e6;
  if (launcher) r.launcherMs = (launcher - start) / 1e6;
  // ru_maxrss is the child's peak resident set in KiB; the app's own VmHWM as a check.
  r.peakRssMb = std::max<long>(usage.ru_maxrss, selfRss) / 1024.0;
  // A clean exit alone is not enough: a run without both stamps has no times to count.
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && firstFrame && launcher;
  return r;
}

// For an even count this is the upper of the two middle values: of 10 runs, the sixth smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string app = CORVANE_APP, device;
  int runs = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Text that is no number gives 0 from atoi, which becomes one run.
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--device" && i + 1 < argc) device = argv[++i];
    else if (a == "--app" && i + 1 < argc) app = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--device WxH] [--app PATH]\n", argv[0]);
      return 2;
    }
  }
  // mkdtemp fills in the X's in place and dataHome points into this array, so it must live as long
  // as the runs.
  char tmpl[] = "/tmp/corvane-bench-XXXXXX";
  const char* dataHome = mkdtemp(tmpl);
  if (!dataHome) return 1;

  std::vector<double> ff, la, rss;
  runOnce(app, device, dataHome);  // warm the file cache; not counted
  for (int i = 0; i < runs; ++i) {
    const Run r = runOnce(app, device, dataHome);
    if (!r.ok) {
      std::fprintf(stderr, "run %d: the app did not report its start-up\n", i + 1);
      continue;
    }
    std::printf("run %2d: first frame %7.1f ms  launcher %7.1f ms  peak RSS %6.1f MB\n", i + 1,
                r.firstFrameMs, r.launcherMs, r.peakRssMb);
    ff.push_back(r.firstFrameMs);
    la.push_back(r.launcherMs);
    rss.push_back(r.peakRssMb);
  }
  std::string cleanup = std::string("rm -rf '") + dataHome + "'";
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dataHome);
  // Without one good run, the minimum and maximum below would read past an empty list.
  if (ff.empty()) return 1;
  const double ffMed = median(ff), laMed = median(la), rssMax = *std::max_element(rss.begin(), rss.end());
  std::printf("\n%zu runs (offscreen%s%s)\n", ff.size(), device.empty() ? "" : ", device ", device.c_str());
  std::printf("first frame: median %.1f ms, min %.1f, max %.1f   target <= 300 ms: %s\n", ffMed,
              *std::min_element(ff.begin(), ff.end()), *std::max_element(ff.begin(), ff.end()),
              ffMed <= 300 ? "met" : "MISSED");
  std::printf("launcher:    median %.1f ms (includes the 1500 ms brand logo)\n", laMed);
  std::printf("peak RSS:    max %.1f MB   target < 120 MB: %s\n", rssMax, rssMax < 120 ? "met" : "MISSED");
  return 0;
}
