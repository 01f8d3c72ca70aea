#include "portal/body_delivery.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "portal/raw_connection.hpp"

namespace tavrell_downloader::test_portal {
namespace {

// One step of a body: pause, write the next piece, or end the connection where the cut
// says. Returns false when the connection is to be closed.
class Writer {
 public:
  Writer(BodySource body, Delivery delivery, StopSignal& stop, std::function<void()> abort)
      : body_(std::move(body)), delivery_(std::move(delivery)), stop_(stop), abort_(std::move(abort)),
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
      if (sink.done) {
        sink.done();
      }
      return true;
    }
    if (delivery_.cut->kind == BodyCut::Kind::Reset) {
      abort_();
    }
    return false;
  }

  BodySource body_;
  Delivery delivery_;
  StopSignal& stop_;
  std::function<void()> abort_;
  std::vector<char> buffer_;
};

void deliver_through_library(httplib::Response& response, const std::string& content_type, std::uint64_t size,
                             bool chunked, std::shared_ptr<Writer> writer) {
  if (size == 0 && !chunked) {
    // The library reads a provider of length 0 as "until the connection closes".
    response.set_content(std::string(), content_type);
  } else if (chunked) {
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

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

std::string raw_head(const httplib::Response& response, std::uint64_t size, bool chunked) {
  std::string head = fmt::format("HTTP/1.1 {} {}\r\n", response.status, reason_phrase(response.status));
  for (const auto& [name, value] : response.headers) {
    head += fmt::format("{}: {}\r\n", name, value);
  }
  head += chunked ? "Transfer-Encoding: chunked\r\n" : fmt::format("Content-Length: {}\r\n", size);
  head += "Connection: close\r\n\r\n";
  return head;
}

// Writes the whole response to the connection and ends it; the library is left an empty
// response, whose writing then fails on the ended connection.
void deliver_raw(RawConnection& connection, httplib::Response& response, std::uint64_t size, bool chunked,
                 Writer& writer) {
  bool done = !connection.write(raw_head(response, size, chunked));
  std::uint64_t offset = 0;
  httplib::DataSink sink;
  sink.is_writable = [] { return true; };
  sink.write = [&](const char* data, std::size_t length) {
    offset += length;
    const std::string_view bytes(data, length);
    return chunked ? connection.write(fmt::format("{:x}\r\n", length)) && connection.write(bytes) &&
                         connection.write("\r\n")
                   : connection.write(bytes);
  };
  sink.done = [&] {
    done = true;
    if (chunked) {
      connection.write("0\r\n\r\n");
    }
  };
  while (!done && (chunked || offset < size)) {
    if (!writer.write_from(offset, sink)) {
      break;
    }
  }
  connection.end();
  response.headers.clear();
}

}  // namespace

BodySource BodySource::text(std::string text) {
  auto shared = std::make_shared<const std::string>(std::move(text));
  return {shared->size(), [shared](std::uint64_t offset, std::span<char> out) {
            std::memcpy(out.data(), shared->data() + offset, out.size());
          }};
}

BodySource BodySource::endless() {
  constexpr std::string_view unit = "<p>Rechnung</p>\n";
  return {std::numeric_limits<std::uint64_t>::max(), [unit](std::uint64_t offset, std::span<char> out) {
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = unit[(offset + i) % unit.size()];
          }};
}

Delivery Delivery::from(const Fault& fault) {
  Delivery delivery;
  delivery.chunk_size = fault.chunk_size.value_or(delivery.chunk_size);
  delivery.chunk_delay = fault.chunk_delay;
  delivery.cut = fault.body_cut;
  // A reset body has no length, so the client cannot tell the cut from the length alone.
  delivery.chunked_encoding =
      fault.chunked_encoding || fault.endless_body ||
      (fault.body_cut && fault.body_cut->kind == BodyCut::Kind::Reset);
  return delivery;
}

void deliver(const httplib::Request& request, httplib::Response& response,
             const std::optional<std::string>& content_type, BodySource body, Delivery delivery, StopSignal& stop) {
  const std::uint64_t size = body.size;
  const bool chunked = delivery.chunked_encoding;
  if (content_type) {
    // The request outlives the writing of its response, which is where a reset happens.
    auto abort = [&request] { RawConnection(request).abort(); };
    deliver_through_library(response, *content_type, size, chunked,
                            std::make_shared<Writer>(std::move(body), std::move(delivery), stop, abort));
    return;
  }
  RawConnection connection(request);
  Writer writer(std::move(body), std::move(delivery), stop, [&connection] { connection.abort(); });
  deliver_raw(connection, response, size, chunked, writer);
}

}  // namespace tavrell_downloader::test_portal
