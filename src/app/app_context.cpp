/*
 * Gathers the main window's settings, the page table and the default icon on a helper thread with
 * a fixed stack size, then hands them to the caller. The caller waits in the join, so the job on
 * its stack is written by one thread and read by the other without a lock. An error or exception
 * travels back inside the job and ends the process there.
 */
#include "app/app_context.hpp"

#include <pthread.h>

#include <optional>

#include "app/default_window_icon.hpp"
#include "support/fatal.hpp"

namespace nx {
namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<Result<AppContext>> result;
};

void* run_context_job(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->result = build_app_context();
  } catch (const std::exception& e) {
    // An exception escaping a thread's start routine would terminate the process, so its text is
    // carried back as an ordinary error.
    job->result = fail(e.what());
  }
  return nullptr;
}

}  // namespace

Result<AppContext> build_app_context() {
  AppContext context{
      .main_window = {.label = "main",
                      .title = "Noggintrix Trivia Host",
                      .url = "noggintrix://localhost/" + std::string(kStartPage),
                      .width = 1280,
                      .height = 800,
                      .resizable = true,
                      .accepts_file_drops = true},
      .page_files = PageFiles::built_in(),
      .default_icon_rgba = default_window_icon_rgba(),
  };
  if (!context.page_files.find("/" + std::string(kStartPage))) return fail("the main page is missing from the page files");
  return context;
}

AppContext build_app_context_on_thread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  ContextJob job;
  pthread_t thread;
  const int started = pthread_create(&thread, &attr, run_context_job, &job);
  pthread_attr_destroy(&attr);
  if (started != 0) fatal_exit("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  // Two layers are tested before the double dereference below: an empty optional means nothing was
  // stored, and a filled one may still hold an error.
  if (!job.result || !*job.result) {
    fatal_exit("the application context failed during its creation: " +
               (job.result ? job.result->error() : std::string("no result")));
  }
  return std::move(**job.result);
}

}  // namespace nx
