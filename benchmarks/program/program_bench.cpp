// Start-up, memory and idle of the real program. Each run starts the built `halberd` offscreen,
// with fresh user folders and the simulated devices of --simulate (default: all), and with the
// start-up probe preloaded (startup_probe.cpp), and reports:
//   loaded    ms from the start of the process to its libraries loaded and linked;
//   app       ms to its QApplication made;
//   shown     ms to the main window shown (its layout with every page built);
//   mapped    ms to the main window's first expose;
//   painted   ms to the end of its first paint (the window, without a device page yet);
//   page      ms to the first device page painted, filled in (the first device read comes into
//             view while the devices after it are still read);
//   read      ms to the end of the start-up read of every device (its progress popup hidden);
//   VmRSS / VmHWM of the process once it has come to rest (a second without a wake-up).
// The first start (--warmup 1) is shown as "w" and not counted: it brings the program's files into
// the page cache, so the counted starts measure the program, not the disk.
// With --idle S, the last run then counts the wake-ups of every thread of the resting program
// over S seconds (voluntary and involuntary context switches, from /proc/<pid>/task/*/status).
// Goals: mapped < 60 ms, first page painted < 120 ms (the page figure; the painted figure without
// simulated devices), resident < 45 MB, no wake-up in 20 s.
//
//   program_bench --program bin/halberd --probe lib/libhalberd_startup_probe.so [--runs 10]
//                 [--simulate all|none|T402,K27] [--idle 20] [--warmup 1]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Options {
  std::string program;
  std::string probe;
  std::string simulate = "all";
  std::string platform = "offscreen";
  int runs = 10;
  int idleSeconds = 0;
  int warmup = 1;
};

struct Run {
  double loaded = -1, app = -1, shown = -1, mapped = -1, painted = -1, page = -1, read = -1;  // ms; -1: not seen
  double cpuPainted = -1;  // CPU ms of the process (all threads) up to the first paint
  long rssKb = -1, hwmKb = -1;
  bool rested = false;
};

// Context switches of each thread of `pid`, by thread id, with the thread's name.
struct ThreadCount {
  std::string name;
  long switches = 0;
};
std::map<std::string, ThreadCount> Switches(pid_t pid) {
  std::map<std::string, ThreadCount> result;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    ThreadCount count;
    std::ifstream status(task.path() / "status");
    std::string key;
    while (status >> key) {
      if (key == "Name:") {
        status >> count.name;
      } else if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        long value = 0;
        status >> value;
        count.switches += value;
      }
    }
    result[task.path().filename().string()] = count;
  }
  return result;
}

// Wake-ups between two samples: switches of threads in both, one for each thread that came or went.
long WakeUps(const std::map<std::string, ThreadCount>& before, const std::map<std::string, ThreadCount>& after,
             std::string* detail = nullptr) {
  long woken = 0;
  for (const auto& [tid, count] : after) {
    const auto it = before.find(tid);
    const long n = it == before.end() ? 1 : count.switches - it->second.switches;
    if (n != 0 && detail != nullptr)
      *detail += "  thread " + tid + " (" + count.name + "): " + std::to_string(n) + "\n";
    woken += n;
  }
  for (const auto& [tid, count] : before) {
    if (after.count(tid) == 0) {
      ++woken;
      if (detail != nullptr) *detail += "  thread " + tid + " (" + count.name + ") ended\n";
    }
  }
  return woken;
}

long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == field + ":") {
      long value = -1;
      status >> value;
      return value;
    }
  }
  return -1;
}

class Program {
 public:
  Program(const Options& options, const fs::path& folder) : folder_(folder) {
    fs::remove_all(folder_);
    for (const char* sub : {"data", "config", "run"}) fs::create_directories(folder_ / sub);
    ::chmod((folder_ / "run").c_str(), 0700);
    int fds[2];
    if (::pipe(fds) != 0) return;
    readFd_ = fds[0];
    ::fcntl(readFd_, F_SETFD, FD_CLOEXEC);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const char* name :
           {"HALBERD_", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM=", "LD_PRELOAD="}) {
        replaced = replaced || entry.rfind(name, 0) == 0;
      }
      if (!replaced) env.push_back(entry);
    }
    if (options.simulate != "none") env.push_back("HALBERD_SIMULATE=" + options.simulate);
    env.push_back("QT_QPA_PLATFORM=" + options.platform);
    env.push_back("XDG_DATA_HOME=" + (folder_ / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    env.push_back("XDG_RUNTIME_DIR=" + (folder_ / "run").string());
    env.push_back("HALBERD_PROBE_FD=" + std::to_string(fds[1]));
    env.push_back("LD_PRELOAD=" + options.probe);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string log = (folder_ / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = {const_cast<char*>(options.program.c_str()), nullptr};
    start_ = NowNs();
    if (posix_spawn(&pid_, options.program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
  }
  ~Program() {
    // Only the process this bench started, by its id.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (readFd_ >= 0) ::close(readFd_);
    if (!keep_) fs::remove_all(folder_);
  }
  void Keep() { keep_ = true; }
  pid_t Pid() const { return pid_; }
  // False once the program has ended (its status is then traced on stderr, with its log).
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    std::fprintf(stderr, "program_bench: the program ended (status %d); its stderr: %s\n", status,
                 (folder_ / "stderr.txt").c_str());
    pid_ = -1;
    keep_ = true;
    return false;
  }

  // Reads the probe's lines until every one of `awaited` was reported or `limit` passed; ms since
  // the start by name. The probe's reports need not come in the order of the events they time: it
  // reports a paint once the paint is done, a turn of the event loop later, and the progress popup
  // may be hidden in between (so "read" can come before "page").
  std::map<std::string, double> ReadProbe(const std::vector<std::string>& awaited, std::chrono::milliseconds limit,
                                          std::map<std::string, double>* cpu) {
    std::map<std::string, double> times;
    std::string pending;
    const auto end = std::chrono::steady_clock::now() + limit;
    // "nopage" (no device page after the read) stands for a "page" that will not come.
    auto allSeen = [&] {
      return std::all_of(awaited.begin(), awaited.end(), [&](const std::string& name) {
        return times.count(name) != 0 || (name == "page" && times.count("nopage") != 0);
      });
    };
    while (!allSeen()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{readFd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      size_t eol;
      while ((eol = pending.find('\n')) != std::string::npos) {
        std::istringstream line(pending.substr(0, eol));
        pending.erase(0, eol + 1);
        std::string name;
        long long ns = 0, cpuNs = 0;
        if (line >> name >> ns) times[name] = static_cast<double>(ns - start_) / 1e6;
        if (line >> cpuNs) (*cpu)[name] = static_cast<double>(cpuNs) / 1e6;
      }
    }
    return times;
  }

  // Waits until a whole second passes without a wake-up; false when that does not happen in `limit`.
  bool Rest(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto before = Switches(pid_);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      auto after = Switches(pid_);
      if (WakeUps(before, after) == 0) return true;
      before = std::move(after);
    }
    return false;
  }

 private:
  fs::path folder_;
  int readFd_ = -1;
  pid_t pid_ = -1;
  long long start_ = 0;
  bool keep_ = false;
};

std::string Range(std::vector<double> values, const char* format) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
  if (values.empty()) return "not seen";
  std::sort(values.begin(), values.end());
  char text[96];
  const double median = values[values.size() / 2];
  std::string f = std::string(format) + " - " + format + " (median " + format + ")";
  std::snprintf(text, sizeof text, f.c_str(), values.front(), values.back(), median);
  return text;
}

double MaxOf(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--program")
      options.program = value;
    else if (key == "--probe")
      options.probe = value;
    else if (key == "--runs")
      options.runs = std::max(1, std::atoi(value.c_str()));
    else if (key == "--simulate")
      options.simulate = value;
    else if (key == "--platform")
      options.platform = value;
    else if (key == "--warmup")
      options.warmup = std::max(0, std::atoi(value.c_str()));
    else if (key == "--idle")
      options.idleSeconds = std::max(0, std::atoi(value.c_str()));
    else {
      std::fprintf(stderr, "program_bench: unknown option %s\n", key.c_str());
      return 2;
    }
  }
  if (options.program.empty() || options.probe.empty()) {
    std::fprintf(stderr,
                 "usage: program_bench --program PATH --probe PATH [--runs N] [--simulate LIST|none] "
                 "[--platform NAME] [--idle SECONDS] [--warmup N]\n");
    return 2;
  }
  const fs::path base = fs::temp_directory_path() / ("halberd-program-bench-" + std::to_string(getpid()));
  std::printf("program start-up: %s, HALBERD_SIMULATE=%s, QT_QPA_PLATFORM=%s, %d runs\n", options.program.c_str(),
              options.simulate.c_str(), options.platform.c_str(), options.runs);
  std::printf("%4s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "run", "loaded", "app", "shown", "mapped", "painted",
              "page", "read", "VmRSS", "VmHWM", "CPU");
  std::printf("%4s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "", "ms", "ms", "ms", "ms", "ms", "ms", "ms", "MB", "MB",
              "ms");
  std::vector<double> cpuPainted, loaded, app, shown, mapped, painted, page, read, rss, hwm;
  long idleWakeUps = -1;
  std::string idleDetail;
  bool failed = false;
  for (int run = -options.warmup; run < options.runs; ++run) {
    Program program(options, base / std::to_string(run + options.warmup));
    if (program.Pid() <= 0) {
      std::fprintf(stderr, "program_bench: cannot start %s\n", options.program.c_str());
      return 1;
    }
    // Without simulated devices there is no start-up read and so no popup.
    const bool reads = options.simulate != "none";
    std::map<std::string, double> cpu;
    const std::vector<std::string> awaited = reads ? std::vector<std::string>{"mapped", "painted", "page", "read"}
                                                   : std::vector<std::string>{"mapped", "painted"};
    auto times = program.ReadProbe(awaited, std::chrono::seconds(20), &cpu);
    auto at = [&](const char* name) { return times.count(name) ? times[name] : -1.0; };
    Run r;
    r.loaded = at("loaded");
    r.app = at("app");
    r.shown = at("shown");
    r.mapped = at("mapped");
    r.painted = at("painted");
    r.page = at("page");
    r.read = at("read");
    r.cpuPainted = cpu.count("painted") ? cpu["painted"] : -1;
    r.rested = program.Running() && program.Rest(std::chrono::seconds(30)) && program.Running();
    r.rssKb = StatusKb(program.Pid(), "VmRSS");
    r.hwmKb = StatusKb(program.Pid(), "VmHWM");
    const std::string label = run < 0 ? "w" : std::to_string(run + 1);
    if (times.count("nopage") != 0) {
      std::printf(
          "%4s the start-up read ended without a device page: the program found no device (are the device "
          "libraries in %s?)\n",
          label.c_str(), fs::path(options.program).parent_path().c_str());
    }
    std::printf("%4s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f%s\n", label.c_str(), r.loaded, r.app,
                r.shown, r.mapped, r.painted, r.page, r.read, r.rssKb / 1024.0, r.hwmKb / 1024.0, r.cpuPainted,
                r.rested ? "" : "  (never came to rest)");
    std::fflush(stdout);
    if (run < 0) continue;
    failed = failed || r.mapped < 0 || r.painted < 0 || (reads && (r.page < 0 || r.read < 0)) || !r.rested;
    loaded.push_back(r.loaded);
    app.push_back(r.app);
    shown.push_back(r.shown);
    mapped.push_back(r.mapped);
    painted.push_back(r.painted);
    page.push_back(r.page);
    read.push_back(r.read);
    cpuPainted.push_back(r.cpuPainted);
    rss.push_back(r.rssKb / 1024.0);
    hwm.push_back(r.hwmKb / 1024.0);
    if (run + 1 == options.runs && options.idleSeconds > 0 && r.rested) {
      const auto before = Switches(program.Pid());
      std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
      idleWakeUps = WakeUps(before, Switches(program.Pid()), &idleDetail);
      std::printf("idle: %zu threads\n", before.size());
    }
  }
  std::printf("loaded:          %s ms\n", Range(loaded, "%.1f").c_str());
  std::printf("QApplication:    %s ms\n", Range(app, "%.1f").c_str());
  std::printf("window shown:    %s ms\n", Range(shown, "%.1f").c_str());
  std::printf("mapped:          %s ms   (goal < 60 ms)\n", Range(mapped, "%.1f").c_str());
  const bool reads = options.simulate != "none";
  std::printf("window painted:  %s ms%s\n", Range(painted, "%.1f").c_str(), reads ? "" : "   (goal < 120 ms)");
  if (reads) {
    std::printf("first page painted: %s ms   (goal < 120 ms)\n", Range(page, "%.1f").c_str());
    std::printf("start-up read over: %s ms   (every device read, the progress popup gone)\n",
                Range(read, "%.1f").c_str());
  }
  std::printf("CPU to painted:  %s ms   (every thread of the program, up to its first paint)\n",
              Range(cpuPainted, "%.1f").c_str());
  std::printf("VmRSS at rest:   %s MB   (goal < 45 MB)\n", Range(rss, "%.1f").c_str());
  std::printf("VmHWM:           %s MB\n", Range(hwm, "%.1f").c_str());
  if (options.idleSeconds > 0) {
    std::printf("idle wake-ups:   %ld in %d s (goal 0)\n%s", idleWakeUps, options.idleSeconds, idleDetail.c_str());
  }
  std::error_code ignored;
  fs::remove(base, ignored);  // empty unless a program that ended left its log there
  const bool met = !failed && MaxOf(mapped) < 60 && MaxOf(reads ? page : painted) < 120 && MaxOf(rss) < 45 &&
                   (options.idleSeconds == 0 || idleWakeUps == 0);
  std::printf("goals: %s\n", met ? "met in every run" : "NOT met in every run");
  return failed ? 1 : 0;
}
