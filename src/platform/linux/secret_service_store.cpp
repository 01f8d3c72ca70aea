// The secret store on the Secret Service (gnome-keyring, KWallet and others), through
// libsecret. This is the one place that calls libsecret.
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "error/try.hpp"
#include "platform/linux/glib_log_route.hpp"
#include "platform/secret_store.hpp"
#include "text/utf8.hpp"

namespace tavrell_downloader::platform {
namespace {

using Kind = SecretStoreError::Kind;

// Every operation finishes in milliseconds when the service answers. A bus or a service
// that takes the connection but never answers would otherwise keep the program waiting
// for D-Bus's own timeouts, once per call.
constexpr std::chrono::seconds operation_deadline{10};
// Creating an entry may make the service ask the user, in a dialog of its own, to create or
// unlock the keyring; that call gets the time a person needs to answer.
constexpr std::chrono::seconds prompt_deadline{120};

// Items carry the schema name of the generic password schema, but it is not matched, so
// that an entry made with secret-tool under the same two attributes is the same entry.
const SecretSchema entry_schema = {
    "org.freedesktop.Secret.Generic",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GHashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using GHashTablePtr = std::unique_ptr<GHashTable, GHashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Cancels its GCancellable when the deadline passes before the object is destroyed.
// libsecret's blocking calls run their own main loop, so a timer thread is the way to cut
// them short.
class Deadline {
 public:
  explicit Deadline(std::chrono::seconds timeout)
      : cancellable_(g_cancellable_new()),
        timer_([this, timeout](std::stop_token stop) { wait_then_cancel(stop, timeout); }) {}

  GCancellable* cancellable() const { return cancellable_.get(); }
  bool passed() const { return g_cancellable_is_cancelled(cancellable_.get()) != FALSE; }

 private:
  void wait_then_cancel(std::stop_token stop, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, timeout, [] { return false; });
    if (!stop.stop_requested()) g_cancellable_cancel(cancellable_.get());
  }

  GObjectPtr<GCancellable> cancellable_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread timer_;  // last, so that it stops before the rest is destroyed
};

SecretStoreError classify(const GError& error, const Deadline& deadline) {
  auto cause = fmt::format("{} {}: {}", g_quark_to_string(error.domain), error.code,
                           error.message);
  const bool locked =
      g_error_matches(&error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
      g_error_matches(&error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) ||
      // Cancelled, but not by our deadline: the user dismissed an unlock prompt.
      (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && !deadline.passed());
  return SecretStoreError(locked ? Kind::Locked : Kind::Unavailable, std::move(cause));
}

// Turns libsecret's result convention (a value, or FALSE/NULL with an error set) into an
// expected value. A call that returns NULL or FALSE without an error is left to the caller.
template <typename Call>
auto call_checked(const Deadline& deadline, Call call)
    -> std::expected<decltype(call(std::declval<GError**>())), SecretStoreError> {
  GError* raw_error = nullptr;
  auto result = call(&raw_error);
  if (raw_error != nullptr) {
    const GErrorPtr error(raw_error);
    return std::unexpected(classify(*error, deadline));
  }
  return result;
}

// One connection to the service, made per operation under one deadline.
class Connection {
 public:
  static std::expected<std::unique_ptr<Connection>, SecretStoreError> open() {
    route_glib_log_to_application_log();
    auto connection = std::unique_ptr<Connection>(new Connection());
    TRY(connection->connect());
    return connection;
  }

  std::expected<std::vector<GObjectPtr<SecretItem>>, SecretStoreError> find_items(
      GHashTable* attributes, SecretSearchFlags flags) {
    TRY_ASSIGN(GList* const found, call_checked(deadline_, [&](GError** error) {
                 return secret_service_search_sync(
                     service_.get(), &entry_schema, attributes,
                     static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags),
                     deadline_.cancellable(), error);
               }));
    std::vector<GObjectPtr<SecretItem>> items;
    for (GList* node = found; node != nullptr; node = node->next) {
      items.emplace_back(static_cast<SecretItem*>(node->data));
    }
    g_list_free(found);
    return items;
  }

  // A locked collection need not show its items to a search (a plain lookup in one answers
  // exactly like "not found"), so an empty result there does not prove the entry missing.
  SecretStoreError nothing_found() {
    auto collection = call_checked(deadline_, [&](GError** error) {
      return secret_collection_for_alias_sync(service_.get(), SECRET_COLLECTION_DEFAULT,
                                              SECRET_COLLECTION_NONE, deadline_.cancellable(),
                                              error);
    });
    if (!collection) return collection.error();
    const GObjectPtr<SecretCollection> owned(*collection);
    if (owned && secret_collection_get_locked(owned.get())) {
      return SecretStoreError(Kind::Locked, "the default collection is locked");
    }
    return SecretStoreError(Kind::NotFound, "no matching item");
  }

  std::expected<void, SecretStoreError> create_item(GHashTable* attributes, const char* label,
                                                    SecretValue* value) {
    const Deadline answer_deadline(prompt_deadline);
    return check(call_checked(answer_deadline, [&](GError** error) {
      return secret_service_store_sync(service_.get(), &entry_schema, attributes,
                                       SECRET_COLLECTION_DEFAULT, label, value,
                                       answer_deadline.cancellable(), error);
    }));
  }

  std::expected<void, SecretStoreError> replace_secret(SecretItem* item, SecretValue* value) {
    return check(call_checked(deadline_, [&](GError** error) {
      return secret_item_set_secret_sync(item, value, deadline_.cancellable(), error);
    }));
  }

  std::expected<void, SecretStoreError> delete_item(SecretItem* item) {
    return check(call_checked(deadline_, [&](GError** error) {
      return secret_item_delete_sync(item, deadline_.cancellable(), error);
    }));
  }

 private:
  Connection() : deadline_(operation_deadline) {}

  std::expected<void, SecretStoreError> connect() {
    TRY_ASSIGN(GDBusConnection* const bus, call_checked(deadline_, [&](GError** error) {
                 return g_bus_get_sync(G_BUS_TYPE_SESSION, deadline_.cancellable(), error);
               }));
    // GDBus ends the whole process when its shared session bus goes away; a vanished
    // keyring must be an error of this store, not the end of the program.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    TRY_ASSIGN(SecretService* const service, call_checked(deadline_, [&](GError** error) {
                 return secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION,
                                                deadline_.cancellable(), error);
               }));
    service_.reset(service);
    return {};
  }

  static std::expected<void, SecretStoreError> check(
      std::expected<gboolean, SecretStoreError> done) {
    if (!done) return std::unexpected(std::move(done).error());
    if (!*done) return std::unexpected(SecretStoreError(Kind::Unavailable, "refused"));
    return {};
  }

  Deadline deadline_;
  GObjectPtr<SecretService> service_;
};

bool any_locked(std::span<const GObjectPtr<SecretItem>> items) {
  for (const auto& item : items) {
    if (secret_item_get_locked(item.get())) return true;
  }
  return false;
}

std::expected<std::string, SecretStoreError> secret_text(SecretItem& item) {
  const SecretValuePtr value(secret_item_get_secret(&item));
  if (!value) return std::unexpected(SecretStoreError(Kind::Unavailable, "secret not loaded"));
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  std::string text(bytes, length);
  if (!text::is_valid_utf8(text)) {
    return std::unexpected(SecretStoreError(Kind::InvalidText, "secret is not UTF-8"));
  }
  return text;
}

class Attributes {
 public:
  Attributes(const std::string& service, const std::string& user)
      : table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    // The table borrows the strings; it never outlives the entry that owns them.
    g_hash_table_insert(table_.get(), const_cast<char*>("service"),
                        const_cast<char*>(service.c_str()));
    g_hash_table_insert(table_.get(), const_cast<char*>("username"),
                        const_cast<char*>(user.c_str()));
  }

  GHashTable* get() const { return table_.get(); }

 private:
  GHashTablePtr table_;
};

bool is_attribute_value(const std::string& name) {
  return !name.empty() && text::is_valid_utf8(name) && name.find('\0') == std::string::npos;
}

}  // namespace

std::expected<SecretEntry, SecretStoreError> SecretEntry::open(std::string service,
                                                                std::string user) {
  if (!is_attribute_value(service) || !is_attribute_value(user)) {
    return std::unexpected(SecretStoreError(Kind::InvalidName, "not a usable attribute value"));
  }
  return SecretEntry(std::move(service), std::move(user));
}

std::expected<std::string, SecretStoreError> SecretEntry::read() const {
  const Attributes attributes(service_, user_);
  TRY_ASSIGN(const auto connection, Connection::open());
  TRY_ASSIGN(const auto items, connection->find_items(attributes.get(), SECRET_SEARCH_LOAD_SECRETS));
  if (items.empty()) return std::unexpected(connection->nothing_found());
  if (items.size() > 1) {
    return std::unexpected(SecretStoreError(Kind::Ambiguous, "several matching items"));
  }
  if (any_locked(items)) return std::unexpected(SecretStoreError(Kind::Locked, "item locked"));
  return secret_text(*items.front());
}

std::expected<void, SecretStoreError> SecretEntry::write(std::string_view secret) const {
  const Attributes attributes(service_, user_);
  const SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                              "text/plain"));
  TRY_ASSIGN(const auto connection, Connection::open());
  TRY_ASSIGN(const auto items, connection->find_items(attributes.get(), SECRET_SEARCH_NONE));
  if (any_locked(items)) return std::unexpected(SecretStoreError(Kind::Locked, "item locked"));
  if (items.empty()) return connection->create_item(attributes.get(), service_.c_str(), value.get());
  // Overwrite in place, then drop any further entries, so that exactly one remains and a
  // failure leaves the old secret rather than none.
  TRY(connection->replace_secret(items.front().get(), value.get()));
  for (const auto& extra : std::span(items).subspan(1)) {
    TRY(connection->delete_item(extra.get()));
  }
  return {};
}

std::expected<void, SecretStoreError> SecretEntry::remove() const {
  const Attributes attributes(service_, user_);
  TRY_ASSIGN(const auto connection, Connection::open());
  TRY_ASSIGN(const auto items, connection->find_items(attributes.get(), SECRET_SEARCH_NONE));
  if (items.empty()) return std::unexpected(connection->nothing_found());
  if (any_locked(items)) return std::unexpected(SecretStoreError(Kind::Locked, "item locked"));
  for (const auto& item : items) TRY(connection->delete_item(item.get()));
  return {};
}

}  // namespace tavrell_downloader::platform
