#include "portal/body_delivery.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrell_downloader::test_portal {
namespace {

// One call of the content provider: pause, write the next piece, or end the connection
// where the cut says. Returns false to make the server close the connection.
class Writer {
 public:
  Writer(BodySource body, Delivery delivery, StopSignal& stop)
      : body_(std::move(body)), delivery_(std::move(delivery)), stop_(stop),
        buffer_(std::max<std::size_t>(1, delivery_.chunk_size)) {}

  bool write_from(std::uint64_t offset, httplib::DataSink& sink) {
    const std::uint64_t end = delivery_.cut ? std::min<std::uint64_t>(body_.size, delivery_.cut->after_bytes)
                                            : body_.size;
    if (offset >= end) {
      return finish(sink);
    }
    if (delivery_.chunk_delay.count() > 0 && !stop_.wait_for(delivery_.chunk_delay)) {
      return false;
    }
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), end - offset));
    body_.read(offset, std::span(buffer_.data(), length));
    return sink.write(buffer_.data(), length);
  }

 private:
  bool finish(httplib::DataSink& sink) {
    if (!delivery_.cut) {
      if (delivery_.chunked_encoding) {
        sink.done();
      }
      return true;
    }
    if (delivery_.cut->kind == BodyCut::Kind::Reset && delivery_.arm_reset) {
      delivery_.arm_reset();
    }
    return false;
  }

  BodySource body_;
  Delivery delivery_;
  StopSignal& stop_;
  std::vector<char> buffer_;
};

}  // namespace

BodySource BodySource::text(std::string text) {
  auto shared = std::make_shared<const std::string>(std::move(text));
  return {shared->size(), [shared](std::uint64_t offset, std::span<char> out) {
            std::memcpy(out.data(), shared->data() + offset, out.size());
          }};
}

Delivery Delivery::from(const Fault& fault) {
  Delivery delivery;
  delivery.chunk_size = fault.chunk_size.value_or(delivery.chunk_size);
  delivery.chunk_delay = fault.chunk_delay;
  delivery.cut = fault.body_cut;
  // A reset body has no length, so the client cannot tell the cut from the length alone.
  delivery.chunked_encoding = fault.chunked_encoding || (fault.body_cut && fault.body_cut->kind == BodyCut::Kind::Reset);
  return delivery;
}

void deliver(httplib::Response& response, const std::string& content_type, BodySource body, Delivery delivery,
             StopSignal& stop) {
  const std::uint64_t size = body.size;
  const bool chunked = delivery.chunked_encoding;
  if (size == 0 && !chunked) {
    // The library reads a provider of length 0 as "until the connection closes".
    response.set_content(std::string(), content_type);
    return;
  }
  auto writer = std::make_shared<Writer>(std::move(body), std::move(delivery), stop);
  if (chunked) {
    response.set_chunked_content_provider(content_type, [writer](std::size_t offset, httplib::DataSink& sink) {
      return writer->write_from(offset, sink);
    });
  } else {
    response.set_content_provider(static_cast<std::size_t>(size), content_type,
                                  [writer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    return writer->write_from(offset, sink);
                                  });
  }
}

}  // namespace tavrell_downloader::test_portal
