// The browser transport of WebRequest: the page's fetch(). The browser runs
// the transfer; its answer is queued by a JavaScript callback and finished
// in PollAll on the next frame, so completion callbacks run inside the frame
// loop as on the desktop. file:// addresses read the page's file system (the
// packaged content and the data folder). Nothing here blocks the main thread:
// SendBlocking works for file:// only and fails other addresses with an error.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/net/HeaderName.h"
#include "engine/net/LocalFile.h"
#include "engine/net/WebRequest.h"

namespace Engine
{

// One browser transfer: its id on the page, and the answer once it came.
struct WebRequest::Transfer
{
    // Stays 0 for SendBlocking, which never enters the pump; Send takes its ids from nextId, which
    // starts at 1.
    int Id = 0;
    // Empty means the transfer itself worked, whatever the HTTP status; Poll and SendBlocking
    // choose the finish code from this alone.
    std::string Error;
    long Status = 0;
    std::string Headers; // "name: value" lines
    Bytes Body;
};

namespace
{

// WebRequest::Finish takes a plain int; these are the values this transport passes to it.
enum FinishCode
{
    Completed = 0,
    Failed = 1,
    Aborted = 2,
};

// clang-format off
EM_JS(void, QuorlFetchStart, (int id, const char* method, const char* url, const char* headers,
                              const std::uint8_t* body, int bodySize, int timeoutMs, int keepOrigin,
                              double maxBody), {
    const fetches = Module.quorlFetches || (Module.quorlFetches = {});
    const controller = new AbortController();
    fetches[id] = controller;
    const init = { method: UTF8ToString(method), headers: [], signal: controller.signal,
                   redirect: keepOrigin ? "manual" : "follow", cache: "no-store" };
    const lines = UTF8ToString(headers).split("\n");
    for (let i = 0; i + 1 < lines.length; i += 2)
        init.headers.push([lines[i], lines[i + 1]]);
    if (init.method !== "GET")
        init.body = HEAPU8.slice(body, body + bodySize);
    let why = "";
    const timer = timeoutMs > 0 ? setTimeout(() => { why = "Timed out after " + timeoutMs + " ms"; controller.abort(); }, timeoutMs) : 0;
    const text = (s) => { const n = lengthBytesUTF8(s) + 1; const p = _malloc(n); stringToUTF8(s, p, n); return p; };
    const deliver = (status, headerText, bytes, error) => {
        clearTimeout(timer);
        if (!(id in fetches))
            return; // aborted from the game: already finished there
        delete fetches[id];
        const h = text(headerText), e = text(error);
        const b = _malloc(Math.max(1, bytes ? bytes.length : 0));
        if (bytes)
            HEAPU8.set(bytes, b);
        _QuorlFetchDone(id, status, h, b, bytes ? bytes.length : 0, e);
    };
    fetch(UTF8ToString(url), init).then(async (response) => {
        if (response.type === "opaqueredirect")
            throw new Error("Redirect not followed: a request with a body or a credential keeps to its origin");
        const names = [];
        response.headers.forEach((value, name) => names.push(name + ": " + value));
        const total = Number(response.headers.get("content-length") || 0);
        const chunks = [];
        let received = 0;
        if (response.body) {
            // Reading chunk by chunk, rather than asking for the whole body at once, lets the size
            // limit stop a transfer midway and lets progress reach the game while it runs.
            const reader = response.body.getReader();
            for (;;) {
                const { done, value } = await reader.read();
                if (done)
                    break;
                received += value.length;
                // The limit is tested on the bytes that arrived, so it holds even when
                // content-length is absent or differs. Exactly maxBody bytes still pass.
                if (received > maxBody) {
                    // The text is set before the abort because the final catch prefers it to the
                    // browser's own error message.
                    why = "Response body is larger than the limit of " + maxBody + " bytes";
                    controller.abort();
                    throw new Error(why);
                }
                chunks.push(value);
                // A total of 0 stands for an unknown length; Progress then leaves expectedBytes as
                // it was.
                _QuorlFetchProgress(id, received, total);
            }
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const c of chunks) { bytes.set(c, at); at += c.length; }
        deliver(response.status, names.join("\n"), bytes, "");
    }).catch((e) => deliver(0, "", null, why || String((e && e.message) || e)));
});

EM_JS(void, QuorlFetchAbort, (int id), {
    const fetches = Module.quorlFetches || {};
    const controller = fetches[id];
    delete fetches[id];
    if (controller)
        controller.abort();
});
// clang-format on

} // namespace

// The requests the browser is running, and the answers waiting for PollAll.
struct WebRequestPump
{
    // Shares ownership, so a request stays alive until it is finished even if the game dropped its
    // own pointer.
    std::unordered_map<int, std::shared_ptr<WebRequest>> inFlight;
    // Ids in the order their answers came. One may belong to a request aborted since then; Poll
    // skips it.
    std::vector<int> answered;
    int nextId = 1;

    static WebRequestPump& Instance()
    {
        static WebRequestPump pump;
        return pump;
    }

    // Takes the request out of the map and hands its ownership to the caller. Poll and Abort both
    // go through here, and the second to ask for an id gets null, so a sent request is finished
    // only once.
    std::shared_ptr<WebRequest> Remove(int id)
    {
        auto it = inFlight.find(id);
        if (it == inFlight.end())
            return nullptr;
        auto request = std::move(it->second);
        inFlight.erase(it);
        return request;
    }

    // Only stores the answer and queues the id, because this runs inside a JavaScript callback;
    // the completion callback waits for Poll. The data is copied, since QuorlFetchDone frees the
    // buffers right afterwards.
    void Answer(int id, int status, const char* headers, const std::uint8_t* body, int bodySize,
                const char* error)
    {
        auto it = inFlight.find(id);
        if (it == inFlight.end() || !it->second->transfer)
            return;
        auto& transfer = *it->second->transfer;
        transfer.Status = status;
        transfer.Headers = headers;
        transfer.Body.assign(body, body + bodySize);
        transfer.Error = error;
        answered.push_back(id);
    }

    void Progress(int id, std::uint64_t received, std::uint64_t total)
    {
        // A late report for a request that was already removed finds no entry and is dropped.
        auto it = inFlight.find(id);
        if (it == inFlight.end())
            return;
        it->second->downloadedBytes = received;
        if (total > 0)
            it->second->expectedBytes = total;
    }

    void Poll()
    {
        std::vector<int> ids;
        ids.swap(answered);
        for (int id : ids)
            if (auto request = Remove(id))
                request->Finish(request->transfer->Error.empty() ? Completed : Failed);
    }
};

namespace
{

// A file:// address read from the page's file system into the transfer.
void ReadLocalFile(WebRequest::Transfer& transfer, const std::string& url, std::size_t maxBody)
{
    Net::LocalFile file = Net::ReadLocalFile(url, maxBody);
    transfer.Body = std::move(file.Body);
    // Including the address here keeps Finish from appending it a second time.
    if (!file.Error.empty())
        transfer.Error = file.Error + " (" + url + ")";
    if (file.TooLarge)
        transfer.Error =
            "Response body of " + url + " is larger than the limit of " + std::to_string(maxBody) + " bytes";
}

} // namespace

void WebRequest::Send()
{
    if (state != State::Created)
        throw std::logic_error("a request is sent only once: " + url);
    // The id, the state and the map entry are all set before the transfer starts, so an answer or
    // an Abort can find the request. shared_from_this needs the request to be owned by a
    // shared_ptr, which the factory functions see to.
    transfer = std::make_shared<Transfer>();
    auto& pump = WebRequestPump::Instance();
    transfer->Id = pump.nextId++;
    state = State::InFlight;
    pump.inFlight.emplace(transfer->Id, shared_from_this());
    if (url.starts_with("file://"))
    {
        ReadLocalFile(*transfer, url, maxBodySize);
        pump.answered.push_back(transfer->Id);
        return;
    }
    std::string headerText;
    bool hasContentType = false;
    for (const auto& [name, value] : requestHeaders)
    {
        hasContentType |= EqualsIgnoreCase(name, "Content-Type");
        // Name and value go on alternating lines, which the page splits back into pairs: "A\nb\n"
        // becomes "A", "b" and an empty rest that its loop ignores. SetRequestHeader refuses line
        // breaks, which would shift the pairs.
        headerText += name + "\n" + value + "\n";
    }
    // A Content-Type set by the caller wins over the one given at creation; a GET gets none of its
    // own.
    if (method != Method::Get && !hasContentType)
        headerText += "Content-Type\n" + contentType + "\n";
    const char* verb = method == Method::Get ? "GET" : method == Method::Post ? "POST" : "PUT";
    // These requests use fetch's manual redirect mode, where a redirect comes back as an opaque
    // response that hides its target. The page therefore reports an error for it, whichever origin
    // it led to.
    const bool keepOrigin = method != Method::Get || carriesCredential;
    // The page copies the strings and the body during this call, so the pointers need not outlive
    // it. A timeout of 2.5 seconds is passed as 2500 ms, and 0 sets no timer. The size limit
    // travels as a double, the number type of JavaScript.
    QuorlFetchStart(transfer->Id, verb, url.c_str(), headerText.c_str(), requestBody.data(),
                    static_cast<int>(requestBody.size()), static_cast<int>(timeoutSeconds * 1000.f),
                    keepOrigin ? 1 : 0, static_cast<double>(maxBodySize));
}

// Bypasses the pump: Finish is called directly, so the completion callback runs before this
// returns.
void WebRequest::SendBlocking()
{
    if (state != State::Created)
        throw std::logic_error("a request is sent only once: " + url);
    transfer = std::make_shared<Transfer>();
    state = State::InFlight;
    if (url.starts_with("file://"))
        ReadLocalFile(*transfer, url, maxBodySize);
    else
        transfer->Error = "A blocking request cannot run in the browser, whose main thread may not wait: "
                          "send " +
                          url + " with Send() and finish it in OnCompleted";
    Finish(transfer->Error.empty() ? Completed : Failed);
}

void WebRequest::Abort()
{
    if (state == State::Done)
        return;
    aborted = true;
    if (state == State::Created)
    {
        // A request never sent has no transfer to stop, but still goes through Finish so that its
        // callback runs. It ends as Done, and a later Send throws.
        state = State::InFlight;
        Finish(Aborted);
        return;
    }
    if (!transfer)
        return;
    const int id = transfer->Id;
    // The returned pointer keeps this object alive until Finish returns, even if the map held the
    // last reference. It is null when the pump no longer has the request.
    if (auto self = WebRequestPump::Instance().Remove(id))
    {
        QuorlFetchAbort(id);
        self->Finish(Aborted);
    }
}

// Moves the answer into the public result fields, then settles the error text, releases the
// transfer and calls Settle last, so the completion callback sees the final outcome.
void WebRequest::Finish(int code)
{
    if (transfer)
    {
        responseCode = transfer->Status;
        body = std::move(transfer->Body);
        downloadedBytes = body.size();
        std::string_view text = transfer->Headers;
        while (!text.empty())
        {
            // Without a final line break, find gives npos and the line runs to the end. For "a:
            // 1\nb: 2" the first pass has end 4 and drops 5 characters; the second has end 4 and
            // drops only the 4 that remain.
            const auto end = std::min(text.find('\n'), text.size());
            const std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            // Splits at the first ": ", so a value may itself contain one.
            const auto colon = line.find(": ");
            if (colon == std::string_view::npos)
                continue;
            responseHeaders[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 2));
        }
    }
    // An abort takes precedence over any other outcome, even when an answer was already waiting
    // for PollAll.
    if (aborted || code == Aborted)
        error = "Request aborted";
    else if (code == Failed)
        error = (transfer && !transfer->Error.empty() ? transfer->Error : std::string("Request failed")) +
                (transfer && transfer->Error.find(url) != std::string::npos ? "" : " (" + url + ")");
    transfer.reset();
    Settle();
}

void WebRequest::PollAll()
{
    WebRequestPump::Instance().Poll();
}

void WebRequest::Wait(int)
{
    // The browser delivers answers between frames; nothing to wait for here.
}

std::vector<std::shared_ptr<WebRequest>> WebRequest::Running()
{
    std::vector<std::shared_ptr<WebRequest>> running;
    // Includes requests whose answer is queued but not yet polled; the order is that of the hash
    // map, not of sending.
    for (auto& [id, request] : WebRequestPump::Instance().inFlight)
        running.push_back(request);
    return running;
}

} // namespace Engine

// Called by the page when a transfer ends: the answer waits for PollAll.
extern "C" EMSCRIPTEN_KEEPALIVE void QuorlFetchDone(int id, int status, char* headers, std::uint8_t* body,
                                                    int bodySize, char* error)
{
    // The page allocated these three buffers with _malloc and passes ownership here; Answer copies
    // them before they are freed.
    Engine::WebRequestPump::Instance().Answer(id, status, headers, body, bodySize, error);
    std::free(headers);
    std::free(body);
    std::free(error);
}

extern "C" EMSCRIPTEN_KEEPALIVE void QuorlFetchProgress(int id, double received, double total)
{
    Engine::WebRequestPump::Instance().Progress(id, static_cast<std::uint64_t>(received),
                                                static_cast<std::uint64_t>(total));
}
