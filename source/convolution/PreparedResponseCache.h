#pragma once

#include "PreparedImpulseResponse.h"

#include <functional>
#include <memory>

namespace torvel
{
/** The process's prepared impulse responses, one per key, held weakly: a response lives while an
    engine holds it and is prepared again after the last one let it go. Engines that ask for the
    same key at once get one preparation: the first prepares, the others wait for it; different
    keys are prepared side by side. Any thread but the audio thread. */
class PreparedResponseCache
{
public:
    using Response = std::shared_ptr<const PreparedImpulseResponse>;

    /** The response for key: the one in use when there is one, otherwise what prepare returns
        (which is kept for the next caller unless it is null). prepare runs on the calling thread. */
    static Response obtain (const PreparedImpulseResponse::Key& key, const std::function<Response()>& prepare);

    /** Tests only: the response in use for key, null when there is none. */
    static Response find (const PreparedImpulseResponse::Key& key);

    PreparedResponseCache() = delete;
};
} // namespace torvel
