#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/localization/SystemLanguage.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"
#include "engine/platform/HttpRequest.h"
#include "engine/ui/render/Sprite.h"

namespace engine {
class WebRequest;
}

namespace orvanel {

// The client's only way to the game server. Each request operation returns a routine that the
// caller starts on a component of its own (startRoutine): the routine sends the request, waits
// for it to finish and calls the callback once with the finished request. When the owner dies
// first, the request is aborted and the callback never runs.
//
//     startRoutine(NetworkManager::GetRequest("games", Reply::to<std::vector<GameSession>>("games",
//         [this](std::vector<GameSession> sessions) { ... }, noResult)));   // client/foundation/Reply.h
//
// The operations touch no state of the instance, so they are static; the instance exists for
// the long-lived-service rules (a second one destroys itself; TEST_MODE switches ads off).
class NetworkManager : public engine::SingletonComponent<NetworkManager> {
public:
    // Build switches (CMake options TEST_MODE and ADD_ACTIVATE).
    static bool TEST_MODE;     // development server, no analytics, forces ADD_ACTIVATE off
    static bool ADD_ACTIVATE;  // ads on

    using Callback = std::function<void(const engine::WebRequest&)>;
    // The picture is null when the request failed or its bytes do not decode.
    using ImageCallback = std::function<void(const engine::WebRequest&, const engine::SpritePtr&)>;

    // GET base URL + path, with the six identity headers.
    static engine::Routine GetRequest(std::string path, Callback callback);
    // POST / PUT / DELETE base URL + path with a JSON body (DELETE sends "{}" for an empty one).
    static engine::Routine PostRequest(std::string path, std::string body, Callback callback);
    static engine::Routine PutRequest(std::string path, std::string body, Callback callback);
    static engine::Routine DeleteRequest(std::string path, std::string body, Callback callback);
    // GET of an absolute URL, unchanged and without headers; the reply is decoded as a picture.
    static engine::Routine ImageRequest(std::string url, ImageCallback callback);
    // Any request as given (the country lookup goes out without headers).
    static engine::Routine SendRequest(engine::HttpRequest request, Callback callback);

    // The request an operation sends (base URL + path, headers, body), for callers that need a
    // variant of it.
    static engine::HttpRequest makeRequest(engine::HttpMethod method, std::string_view path, std::string body = {});

    // The development base URL when TEST_MODE, else the production one; both end in "/".
    static std::string getUrl();
    // The stored "language_code" when set, else "fr" on a French system, else "en".
    static std::string getLanguageCode();
    // French when the stored "language_code" is "fr", English otherwise.
    static CGLocalization::SystemLanguage getLanguage();
    // "Android", "iOS" or "Unknown".
    static std::string getDeviceType();
    // The six identity headers, in order, read afresh from the stores.
    static engine::HttpHeaders identityHeaders();

    // A text from a player or the server made safe as one path segment: every byte but ASCII
    // letters, digits, '-', '_' and '~' is percent-encoded ('.' too, so ".." stays a name).
    static std::string escapePathSegment(std::string_view text);

    // The --server URL: replaces both base URLs for this run ("" goes back to the config file).
    // A missing final "/" is added.
    static void overrideServerUrl(std::string url);

protected:
    void onSingletonAwake() override;
};

}  // namespace orvanel
