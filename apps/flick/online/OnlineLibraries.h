#pragma once
// The online client (NATS) and libsodium, loaded when online play first starts rather than linked: a
// program that never plays online does not load them and the TLS libraries they need at every start. The
// functions keep the libraries' names, and their types come from the libraries' own headers.
#include <nats/nats.h>
#include <sodium.h>

#include <string>

// Every function of the NATS client online play calls.
#define FLICK_NATS_FUNCTIONS(X)                \
    X(jsCtx_Destroy)                           \
    X(js_CreateKeyValue)                       \
    X(js_KeyValue)                             \
    X(kvConfig_Init)                           \
    X(kvEntry_Created)                         \
    X(kvEntry_Destroy)                         \
    X(kvEntry_Key)                             \
    X(kvEntry_Operation)                       \
    X(kvEntry_Revision)                        \
    X(kvEntry_Value)                           \
    X(kvEntry_ValueLen)                        \
    X(kvStore_CreateString)                    \
    X(kvStore_Delete)                          \
    X(kvStore_Destroy)                         \
    X(kvStore_Get)                             \
    X(kvStore_PutString)                       \
    X(kvStore_UpdateString)                    \
    X(kvStore_Watch)                           \
    X(kvWatchOptions_Init)                     \
    X(kvWatcher_Destroy)                       \
    X(kvWatcher_Next)                          \
    X(natsConnection_Close)                    \
    X(natsConnection_Connect)                  \
    X(natsConnection_Destroy)                  \
    X(natsConnection_FlushTimeout)             \
    X(natsConnection_GetConnectedUrl)          \
    X(natsConnection_JetStream)                \
    X(natsConnection_Publish)                  \
    X(natsConnection_Subscribe)                \
    X(natsMsg_Destroy)                         \
    X(natsMsg_GetData)                         \
    X(natsMsg_GetDataLength)                   \
    X(natsOptions_Create)                      \
    X(natsOptions_Destroy)                     \
    X(natsOptions_LoadCATrustedCertificates)   \
    X(natsOptions_SetAllowReconnect)           \
    X(natsOptions_SetClosedCB)                 \
    X(natsOptions_SetDisconnectedCB)           \
    X(natsOptions_SetErrorHandler)             \
    X(natsOptions_SetMaxPingsOut)              \
    X(natsOptions_SetMaxReconnect)             \
    X(natsOptions_SetName)                     \
    X(natsOptions_SetNoRandomize)              \
    X(natsOptions_SetPingInterval)             \
    X(natsOptions_SetReconnectBufSize)         \
    X(natsOptions_SetReconnectJitter)          \
    X(natsOptions_SetReconnectWait)            \
    X(natsOptions_SetReconnectedCB)            \
    X(natsOptions_SetSecure)                   \
    X(natsOptions_SetSendAsap)                 \
    X(natsOptions_SetServers)                  \
    X(natsOptions_SetTimeout)                  \
    X(natsOptions_SetUserCredentialsFromFiles) \
    X(natsOptions_SetUserInfo)                 \
    X(natsStatus_GetText)                      \
    X(natsSubscription_Destroy)                \
    X(natsSubscription_Drain)                  \
    X(natsSubscription_SetPendingLimits)       \
    X(natsSubscription_WaitForDrainCompletion) \
    X(nats_GetLastError)                       \
    X(nats_GetLastErrorStack)

// Every function of libsodium online play calls.
#define FLICK_SODIUM_FUNCTIONS(X)                \
    X(crypto_aead_chacha20poly1305_ietf_decrypt) \
    X(crypto_aead_chacha20poly1305_ietf_encrypt) \
    X(crypto_generichash)                        \
    X(crypto_kx_client_session_keys)             \
    X(crypto_kx_keypair)                         \
    X(crypto_kx_server_session_keys)             \
    X(crypto_pwhash)                             \
    X(randombytes_buf)                           \
    X(randombytes_uniform)                       \
    X(sodium_init)                               \
    X(sodium_memzero)

namespace online {

struct OnlineLibraries {
#define FLICK_ONLINE_POINTER(name) decltype(&::name) name = nullptr;
    FLICK_NATS_FUNCTIONS(FLICK_ONLINE_POINTER)
    FLICK_SODIUM_FUNCTIONS(FLICK_ONLINE_POINTER)
#undef FLICK_ONLINE_POINTER

    /// The loaded libraries, or null with `error` saying why. They are looked for once; any thread may
    /// ask.
    static const OnlineLibraries* load(std::string& error);
};

/// The loaded libraries, for code that runs only once load() has succeeded (a connection is open, or
/// libsodium was set up by initSodium()).
const OnlineLibraries& lib();

}  // namespace online
