#include <gtest/gtest.h>

#include <cstdlib>

#include "net/NetHTTPRequestSerializer.h"
#include "net/NetJSONRequestSerializer.h"
#include "net/NetPropertyListRequestSerializer.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/net/URLError.h"
#include "platform/ui/Screen.h"

namespace ql {
namespace {

const std::string kURL = "http://127.0.0.1:8080/Mobile/StudentLogin";

std::string bodyText(const ns::URLRequest& request) {
    return request.HTTPBody() ? request.HTTPBody()->toString() : "<none>";
}

ns::URLRequest make(const NetHTTPRequestSerializer& serializer, std::string_view method, const std::string& url,
                    const ns::Value& parameters) {
    std::optional<ns::Error> error;
    auto request = serializer.requestWithMethod(method, url, parameters, &error);
    EXPECT_TRUE(request && !error) << (error ? error->description() : "no request");
    return request.value_or(ns::URLRequest());
}

TEST(NetHTTPRequestSerializer, BodyMethodsSendURLFormBodiesAndOthersAQuery) {
    auto serializer = NetHTTPRequestSerializer::serializer();
    const ns::Value form(ns::Dictionary{{"userName", ns::Value("a b")}, {"title", ns::Value("x&y")}});
    ns::URLRequest post = make(*serializer, "POST", kURL, form);
    EXPECT_EQ(post.HTTPMethod(), "POST");
    EXPECT_EQ(bodyText(post), "title=x%26y&userName=a%20b");
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.URL()->absoluteString(), kURL);

    ns::URLRequest empty = make(*serializer, "POST", kURL, ns::Value());
    EXPECT_EQ(bodyText(empty), "");
    EXPECT_EQ(empty.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");

    const ns::Value a(ns::Dictionary{{"a", ns::Value(1)}});
    for (std::string_view method : {"GET", "get", "HEAD", "DELETE"}) {
        ns::URLRequest request = make(*serializer, method, "http://h/p", a);
        EXPECT_EQ(request.URL()->absoluteString(), "http://h/p?a=1") << method;
        EXPECT_FALSE(request.HTTPBody()) << method;
        EXPECT_FALSE(request.valueForHTTPHeaderField("Content-Type")) << method;
    }
    EXPECT_EQ(make(*serializer, "GET", "http://h/p?x=0", a).URL()->absoluteString(), "http://h/p?x=0&a=1");
    EXPECT_EQ(make(*serializer, "GET", "http://h/p", ns::Value(ns::Dictionary{})).URL()->absoluteString(), "http://h/p?");
    EXPECT_EQ(make(*serializer, "GET", "http://h/p", ns::Value()).URL()->absoluteString(), "http://h/p");

    // The methods that use the query are the serializer's to choose.
    serializer->setHTTPMethodsEncodingParametersInURI({"GET"});
    EXPECT_EQ(bodyText(make(*serializer, "DELETE", "http://h/p", a)), "a=1");
}

TEST(NetHTTPRequestSerializer, UnparsableURLTextFailsWithBadURL) {
    auto serializer = NetHTTPRequestSerializer::serializer();
    for (const char* text : {"http://exa mple.com/", "", "http://[::1/"}) {
        std::optional<ns::Error> error;
        EXPECT_FALSE(serializer->requestWithMethod("POST", text, ns::Value(), &error)) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->domain(), ns::URLErrorDomain);
        EXPECT_EQ(error->code(), -1000);
        EXPECT_EQ(error->userInfo()[ns::URLErrorFailingURLStringErrorKey].asString(), text);
    }
    EXPECT_FALSE(serializer->requestWithMethod("GET", "not a url", ns::Value()));
}

TEST(NetHTTPRequestSerializer, DefaultHeadersDescribeLanguagesAppAndDeviceAndRequestFieldsWin) {
    ns::Locale::setPreferredLanguages(std::vector<std::string>{"zh-Hans", "en", "fr", "de", "ja", "ko", "es"});
    auto serializer = NetHTTPRequestSerializer::serializer();
    ns::Locale::setPreferredLanguages(std::vector<std::string>{});
    EXPECT_EQ(serializer->valueForHTTPHeaderField("Accept-Language"),
              "zh-Hans;q=1, en;q=0.9, fr;q=0.8, de;q=0.7, ja;q=0.6, ko;q=0.5");
    EXPECT_EQ(NetHTTPRequestSerializer::serializer()->valueForHTTPHeaderField("Accept-Language"), "");
    ns::Locale::setPreferredLanguages(std::nullopt);
    // The host's locale under LANG=C.UTF-8, with no LANGUAGE list.
    ::unsetenv("LANGUAGE");
    ns::Locale::setCurrent(ns::Locale("en_US_POSIX"));
    EXPECT_EQ(NetHTTPRequestSerializer::serializer()->valueForHTTPHeaderField("Accept-Language"), "en-US;q=1");
    ns::Locale::setCurrent(std::nullopt);

    EXPECT_EQ(serializer->valueForHTTPHeaderField("User-Agent"), "quillory/1.0 (iPhone; iOS 9.0; Scale/2.00)");
    ui::Screen::mainScreen().setScale(3);
    EXPECT_EQ(NetHTTPRequestSerializer::serializer()->valueForHTTPHeaderField("User-Agent"),
              "quillory/1.0 (iPhone; iOS 9.0; Scale/3.00)");
    ui::Screen::mainScreen().setScale(2);

    serializer->setValue("k1", "authkey");
    ns::URLRequest own(ns::URL::fromString(kURL));
    own.setValue("custom", "user-agent");
    std::optional<ns::Error> error;
    auto request = serializer->requestBySerializingRequest(own, ns::Value(), &error);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->valueForHTTPHeaderField("User-Agent"), "custom");
    EXPECT_EQ(request->valueForHTTPHeaderField("authkey"), "k1");
    EXPECT_EQ(request->valueForHTTPHeaderField("Accept-Language"), serializer->valueForHTTPHeaderField("Accept-Language"));

    serializer->setValue(std::nullopt, "authkey");
    EXPECT_FALSE(serializer->HTTPRequestHeaders().contains("authkey"));
    EXPECT_FALSE(make(*serializer, "POST", kURL, ns::Value()).valueForHTTPHeaderField("authkey"));
    // Default fields are named exactly.
    EXPECT_FALSE(serializer->valueForHTTPHeaderField("user-agent"));

    serializer->setAuthorizationHeaderFieldWithUsername("Aladdin", "open sesame");
    EXPECT_EQ(serializer->valueForHTTPHeaderField("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    serializer->setAuthorizationHeaderFieldWithToken("t0k");
    EXPECT_EQ(serializer->valueForHTTPHeaderField("Authorization"), "Token token=\"t0k\"");
    serializer->clearAuthorizationHeader();
    EXPECT_FALSE(serializer->valueForHTTPHeaderField("Authorization"));
}

TEST(NetHTTPRequestSerializer, RequestPropertiesAreCopiedOnlyOnceSetAndAreObservable) {
    auto serializer = NetHTTPRequestSerializer::serializer();
    EXPECT_FALSE(make(*serializer, "GET", kURL, ns::Value()).hasExplicitTimeoutInterval());
    EXPECT_TRUE(make(*serializer, "GET", kURL, ns::Value()).HTTPShouldHandleCookies());

    std::vector<ns::Value> seen;
    auto observation = serializer->addObserver("timeoutInterval", ns::KeyValueObservingOptionNew,
                                               [&](const ns::KeyValueChange& change) { seen.push_back(change.newValue); });
    serializer->setTimeoutInterval(30);
    serializer->setHTTPShouldHandleCookies(false);
    serializer->setCachePolicy(ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].doubleValue(), 30);
    EXPECT_EQ(serializer->mutableObservedChangedKeyPaths(),
              (std::set<std::string, std::less<>>{"HTTPShouldHandleCookies", "cachePolicy", "timeoutInterval"}));

    for (int i = 0; i < 2; ++i) {
        ns::URLRequest request = make(*serializer, "POST", kURL, ns::Value());
        EXPECT_EQ(request.timeoutInterval(), 30);
        EXPECT_FALSE(request.HTTPShouldHandleCookies());
        EXPECT_EQ(request.cachePolicy(), ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
        EXPECT_TRUE(request.allowsCellularAccess());  // never set: the request's own default
    }
    // Setting a property back to its default keeps it marked.
    serializer->setCachePolicy(ns::URLRequestCachePolicy::UseProtocolCachePolicy);
    EXPECT_TRUE(serializer->mutableObservedChangedKeyPaths().contains("cachePolicy"));

    auto copy = std::dynamic_pointer_cast<NetHTTPRequestSerializer>(serializer->copy());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(make(*copy, "GET", kURL, ns::Value()).hasExplicitTimeoutInterval());
}

TEST(NetHTTPRequestSerializer, QueryStringBlocksReplaceTheStyleAndCanFail) {
    auto serializer = NetHTTPRequestSerializer::serializer();
    serializer->setQueryStringSerializationWithBlock(
        [](const ns::URLRequest&, const ns::Value& parameters, std::optional<ns::Error>* error) -> std::optional<std::string> {
            if (parameters["fail"].boolValue()) {
                *error = ns::Error("test", 7);
                return std::nullopt;
            }
            return std::string("custom=") + std::to_string(parameters.count());
        });
    EXPECT_EQ(make(*serializer, "GET", "http://h/", ns::Value(ns::Dictionary{{"a", ns::Value(1)}})).URL()->absoluteString(),
              "http://h/?custom=1");
    std::optional<ns::Error> error;
    EXPECT_FALSE(serializer->requestWithMethod("POST", "http://h/", ns::Value(ns::Dictionary{{"fail", ns::Value(true)}}),
                                               &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 7);

    auto copy = std::dynamic_pointer_cast<NetHTTPRequestSerializer>(serializer->copy());
    EXPECT_EQ(bodyText(make(*copy, "POST", "http://h/", ns::Value(ns::Dictionary{{"a", ns::Value(1)}}))), "custom=1");

    serializer->setQueryStringSerializationWithStyle(1);  // no such style: no query text
    EXPECT_EQ(make(*serializer, "GET", "http://h/", ns::Value(ns::Dictionary{{"a", ns::Value(1)}})).URL()->absoluteString(),
              "http://h/");
    EXPECT_EQ(bodyText(make(*serializer, "POST", "http://h/", ns::Value(ns::Dictionary{{"a", ns::Value(1)}}))), "");
}

TEST(NetHTTPRequestSerializer, ArchivesKeepHeadersAndStyleOnly) {
    auto serializer = NetJSONRequestSerializer::serializerWithWritingOptions(ns::JSONWritingPrettyPrinted);
    serializer->setValue("k", "authkey");
    serializer->setQueryStringSerializationWithStyle(3);
    serializer->setTimeoutInterval(5);
    ns::Error error("", 0);
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(serializer), &error);
    ASSERT_TRUE(data) << error.description();
    auto decoded = ns::KeyedUnarchiver::unarchivedObjectOfClass(NetHTTPRequestSerializer::classObject(), *data, &error)
                       .asObject<NetJSONRequestSerializer>();
    ASSERT_TRUE(decoded) << error.description();
    EXPECT_TRUE(decoded->supportsSecureCoding());
    EXPECT_EQ(decoded->HTTPRequestHeaders(), serializer->HTTPRequestHeaders());
    EXPECT_EQ(decoded->queryStringSerializationStyle(), 3u);
    EXPECT_EQ(decoded->writingOptions(), ns::JSONWritingPrettyPrinted);
    EXPECT_TRUE(decoded->mutableObservedChangedKeyPaths().empty());

    auto copy = std::dynamic_pointer_cast<NetJSONRequestSerializer>(serializer->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->HTTPRequestHeaders(), serializer->HTTPRequestHeaders());
    EXPECT_EQ(copy->writingOptions(), ns::JSONWritingPrettyPrinted);
}

TEST(NetJSONRequestSerializer, BodyMethodsSendJSONAndQueryMethodsAQuery) {
    auto serializer = NetJSONRequestSerializer::serializer();
    const ns::Value a(ns::Dictionary{{"a", ns::Value(1)}});
    ns::URLRequest post = make(*serializer, "POST", "http://h/", a);
    EXPECT_EQ(bodyText(post), "{\"a\":1}");
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/json");
    EXPECT_TRUE(post.valueForHTTPHeaderField("User-Agent"));

    ns::URLRequest get = make(*serializer, "GET", "http://h/", a);
    EXPECT_EQ(get.URL()->absoluteString(), "http://h/?a=1");
    EXPECT_FALSE(get.HTTPBody());

    ns::URLRequest typed(ns::URL::fromString("http://h/"));
    typed.setHTTPMethod("PUT");
    typed.setValue("application/vnd.custom+json", "Content-Type");
    std::optional<ns::Error> error;
    auto kept = serializer->requestBySerializingRequest(typed, a, &error);
    EXPECT_EQ(kept->valueForHTTPHeaderField("Content-Type"), "application/vnd.custom+json");
    EXPECT_EQ(bodyText(*kept), "{\"a\":1}");

    ns::URLRequest bare = make(*serializer, "POST", "http://h/", ns::Value());
    EXPECT_FALSE(bare.HTTPBody());
    EXPECT_FALSE(bare.valueForHTTPHeaderField("Content-Type"));

    auto dated = serializer->requestWithMethod("POST", "http://h/", ns::Value(ns::Dictionary{{"d", ns::Value(ns::Date())}}),
                                               &error);
    ASSERT_TRUE(dated);
    EXPECT_FALSE(dated->HTTPBody());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ns::PropertyListWriteInvalidError);
}

TEST(NetPropertyListRequestSerializer, BodyMethodsSendPropertyListsInTheChosenFormat) {
    const ns::Value parameters(ns::Dictionary{{"a", ns::Value("b")}});
    for (auto format : {ns::PropertyListFormat::XML, ns::PropertyListFormat::Binary}) {
        auto serializer = NetPropertyListRequestSerializer::serializerWithFormat(static_cast<std::uint64_t>(format), 0);
        ns::URLRequest post = make(*serializer, "POST", "http://h/", parameters);
        EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/x-plist");
        ASSERT_TRUE(post.HTTPBody());
        ns::PropertyListFormat read = ns::PropertyListFormat::OpenStep;
        EXPECT_EQ(ns::PropertyListSerialization::propertyListWithData(*post.HTTPBody(), 0, &read, nullptr), parameters);
        EXPECT_EQ(read, format);
        EXPECT_EQ(make(*serializer, "GET", "http://h/", parameters).URL()->absoluteString(), "http://h/?a=b");
    }
    EXPECT_EQ(NetPropertyListRequestSerializer::serializer()->format(), 100u);
    EXPECT_FALSE(make(*NetPropertyListRequestSerializer::serializer(), "POST", "http://h/", ns::Value()).HTTPBody());
}

}  // namespace
}  // namespace ql
