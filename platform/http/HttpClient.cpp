#include "platform/http/HttpClient.h"

namespace platform {

bool HttpTransferDelegate::willRedirect(const HttpResponse&, HttpRequest&) { return true; }

namespace {

class CollectingDelegate final : public HttpTransferDelegate {
public:
  explicit CollectingDelegate(std::string& body) : body_(body) {}
  Disposition didReceiveResponse(const HttpResponse&) override { return Disposition::allow; }
  bool didReceiveData(std::span<const std::byte> chunk) override {
    body_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return true;
  }

private:
  std::string& body_;
};

}  // namespace

HttpClient::Loaded HttpClient::load(const HttpRequest& request, const CancellationToken& cancellation) {
  Loaded loaded;
  CollectingDelegate delegate(loaded.body);
  loaded.response = perform(request, delegate, cancellation);
  return loaded;
}

}  // namespace platform
