/*
 * Fetches the catalog on one worker thread per refresh and applies the outcome on the main loop.
 * State numbers each refresh, and only the newest generation's outcome reaches the published
 * fields, while each completed job's done still runs. A main-loop timer per job marks the job as
 * timed out and cancels its transfer. The thread posts its outcome back to the loop, where
 * complete joins the thread and cancels the timer. Timers and posted completions reach State only
 * through weak pointers, and the destructor cancels and joins every job.
 */
#include "TolvaneKit/Catalog/TolvaneCatalog.h"

#include "platform/core/Cancellation.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/http/HttpClient.h"
#include "platform/http/Url.h"

#include <atomic>
#include <map>
#include <thread>
#include <variant>

namespace tolvane::kit {
namespace {

using Outcome = std::variant<std::vector<TolvaneCatalogEntry>, std::string>;

std::string statusMessage(int status) {
  return "The catalog server answered with status " + std::to_string(status) + ".";
}

const char* const tooLargeMessage = "The catalog is larger than 1 MiB.";
const char* const timedOutMessage = "The catalog did not arrive within 15 seconds.";

// Collects the body while it is small enough, and refuses what a catalog
// cannot be: an error status, a body over the cap, a redirect away from a
// secure address.
class CatalogDelegate final : public platform::HttpTransferDelegate {
public:
  // Decides whether redirects over plain http may be followed.
  explicit CatalogDelegate(bool startedOnLoopback) : startedOnLoopback_(startedOnLoopback) {}

  // These fields are read by fetch after perform returns or throws, to report why the transfer
  // stopped rather than the client's own error.
  std::string body;
  std::optional<int> refusedStatus;
  bool tooLarge = false;
  std::optional<std::string> refusedRedirect;

  // A bad status or an announced length over the cap stops the transfer before any body is read. A
  // length within the cap still leaves the body counted chunk by chunk.
  Disposition didReceiveResponse(const platform::HttpResponse& response) override {
    if (response.statusCode < 200 || response.statusCode > 299) {
      refusedStatus = response.statusCode;
      return Disposition::cancel;
    }
    if (response.expectedContentLength > static_cast<std::int64_t>(TolvaneCatalog::maxBodyBytes)) {
      tooLarge = true;
      return Disposition::cancel;
    }
    return Disposition::allow;
  }

  bool didReceiveData(std::span<const std::byte> chunk) override {
    // With 1,048,000 bytes held, a 1,000-byte chunk makes 1,049,000, which exceeds 1,048,576, so
    // it is refused and not appended.
    if (body.size() + chunk.size() > TolvaneCatalog::maxBodyBytes) {
      tooLarge = true;
      return false;
    }
    body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return true;
  }

  // A secure catalog stays secure: only a catalog that started on this
  // computer's loopback address may be sent on over plain http, and only
  // to the loopback address.
  bool willRedirect(const platform::HttpResponse&, platform::HttpRequest& next) override {
    // An address that does not parse is neither secure nor loopback, so it is refused.
    const auto url = platform::Url::parse(next.url);
    const bool secure = url && url->scheme == "https";
    const bool loopback = url && url->scheme == "http" && url->isLoopback() && startedOnLoopback_;
    if (secure || loopback) return true;
    refusedRedirect = "The catalog server redirected to an address that is not secure.";
    return false;
  }

private:
  bool startedOnLoopback_;
};

// Runs on the worker thread and turns every failure it catches into a message. In the catch
// handler, the delegate's refusals are reported first, then the timeout, then the client's error.
Outcome fetch(platform::HttpClient& http, const std::string& address, const platform::CancellationToken& cancel,
              const std::atomic<bool>& timedOut) {
  platform::HttpRequest request;
  request.url = address;
  // Only an idle limit is set here; the overall 15 seconds is enforced by the main-loop timer in
  // State.
  request.idleTimeout = std::chrono::duration<double>(TolvaneCatalog::fetchTimeout);
  const auto url = platform::Url::parse(address);
  CatalogDelegate delegate(url && url->scheme == "http" && url->isLoopback());
  try {
    const platform::HttpResponse response = http.perform(request, delegate, cancel);
    // A refused redirect reports its own message even when perform returns a response.
    if (delegate.refusedRedirect) return *delegate.refusedRedirect;
    if (response.statusCode < 200 || response.statusCode > 299) return statusMessage(response.statusCode);
    return decodeCatalog(delegate.body);
  } catch (const platform::HttpError& error) {
    if (delegate.refusedStatus) return statusMessage(*delegate.refusedStatus);
    if (delegate.tooLarge) return std::string(tooLargeMessage);
    // The timer sets this flag before it cancels, so a cancellation caused by the timer reports
    // the timeout.
    if (timedOut) return std::string(timedOutMessage);
    return std::string(error.what());
  } catch (const CatalogDecodingError& error) {
    return std::string(error.what());
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

}  // namespace

// Held in a shared_ptr so that timers and posted completions can hold weak pointers, which do
// nothing once the catalog is gone.
struct TolvaneCatalog::State : std::enable_shared_from_this<State> {
  // One per running refresh, keyed in jobs by its generation.
  struct Job {
    std::thread thread;
    std::shared_ptr<platform::CancellationSource> cancel;
    std::shared_ptr<std::atomic<bool>> timedOut;
    platform::MainLoop::TimerId timer = 0;
    std::function<void()> done;
  };

  State(TolvaneCatalog& owner, platform::MainLoop& loop, std::shared_ptr<platform::HttpClient> http,
        std::optional<std::string> address)
      : owner(owner), loop(loop), http(std::move(http)), address(std::move(address)) {}

  TolvaneCatalog& owner;
  platform::MainLoop& loop;
  std::shared_ptr<platform::HttpClient> http;
  std::optional<std::string> address;
  // Starts at 0, so the first refresh is generation 1.
  std::uint64_t newest = 0;
  std::map<std::uint64_t, Job> jobs;

  void start(std::function<void()> done) {
    if (!address) {
      if (done) done();
      return;
    }
    // The generation is taken before the address is checked, so a bad address becomes the newest
    // refresh's error, and finish lowers isLoading again.
    const std::uint64_t generation = ++newest;
    owner.isLoading = true;
    if (auto problem = catalogAddressProblem(*address)) {
      finish(generation, *problem);
      if (done) done();
      return;
    }
    // The job is stored before the timer and thread exist, so that both can find it by generation.
    Job& job = jobs[generation];
    job.done = std::move(done);
    job.cancel = std::make_shared<platform::CancellationSource>();
    job.timedOut = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<State> weak = weak_from_this();
    // The timer looks up the job by generation; a job that has already completed is gone from the
    // map, and the timer then does nothing.
    job.timer = loop.scheduleOnce(fetchTimeout, [weak, generation] {
      auto self = weak.lock();
      if (!self) return;
      const auto found = self->jobs.find(generation);
      if (found == self->jobs.end()) return;
      *found->second.timedOut = true;
      found->second.cancel->cancel();
    });
    // The thread gets its own copies of the client pointer, address, token and flag, and never
    // touches State. The loop is captured by reference and must outlive the catalog.
    job.thread = std::thread([weak, generation, http = http, address = *address, token = job.cancel->token(),
                              timedOut = job.timedOut, &loop = loop] {
      Outcome outcome = fetch(*http, address, token, *timedOut);
      loop.post([weak, generation, outcome = std::move(outcome)]() mutable {
        if (auto self = weak.lock()) self->complete(generation, std::move(outcome));
      });
    });
  }

  // A generation with no job was cleared by stopAll, so its outcome is dropped.
  void complete(std::uint64_t generation, Outcome outcome) {
    const auto found = jobs.find(generation);
    if (found == jobs.end()) return;
    Job job = std::move(found->second);
    jobs.erase(found);
    job.thread.join();  // it has posted this completion, its last act
    loop.cancel(job.timer);
    finish(generation, std::move(outcome));
    // done runs even when finish ignored an outdated generation.
    if (job.done) job.done();
  }

  void finish(std::uint64_t generation, Outcome outcome) {
    // An older refresh changes nothing, not even isLoading, so the flag stays up until the newest
    // refresh ends.
    if (generation != newest) return;
    if (auto* decoded = std::get_if<std::vector<TolvaneCatalogEntry>>(&outcome)) {
      // Only success replaces the entries; an error keeps the entries from the last success.
      owner.entries = std::move(*decoded);
      owner.loadError = std::nullopt;
    } else {
      owner.loadError = std::get<std::string>(outcome);
    }
    owner.isLoading = false;
  }

  // Every transfer is cancelled before any thread is joined, so they wind down together. Jobs
  // stopped here never run their done.
  void stopAll() {
    for (auto& [generation, job] : jobs) {
      job.cancel->cancel();
      loop.cancel(job.timer);
    }
    for (auto& [generation, job] : jobs) job.thread.join();
    jobs.clear();
  }
};

std::optional<std::string> TolvaneCatalog::addressFrom(const platform::UserDefaults& defaults) {
  // An empty stored string counts as no catalog.
  if (auto stored = defaults.string(addressKey); stored && !stored->empty()) return *stored;
  return std::nullopt;
}

TolvaneCatalog::TolvaneCatalog(platform::MainLoop& loop, std::shared_ptr<platform::HttpClient> http,
                               std::optional<std::string> address)
    : state_(std::make_shared<State>(*this, loop, std::move(http), std::move(address))) {}

TolvaneCatalog::~TolvaneCatalog() { state_->stopAll(); }

const std::optional<std::string>& TolvaneCatalog::address() const { return state_->address; }

void TolvaneCatalog::refresh(std::function<void()> done) { state_->start(std::move(done)); }

std::optional<std::string> catalogAddressProblem(const std::string& address) {
  const auto url = platform::Url::parse(address);
  // User info is redacted from the address before it is put in the message.
  if (!url) return "The catalog address \"" + platform::redactUserInfo(address) + "\" is not a web address.";
  if (url->scheme == "https") return std::nullopt;
  if (url->scheme == "http" && url->isLoopback()) return std::nullopt;
  return "The catalog address must be an https address.";
}

}  // namespace tolvane::kit
