// The Windows build of the renderer writes its PNG files with the system's own encoder (the Windows
// Imaging Component): there is no libpng for the cross toolchains, and under Wine that encoder is
// libpng itself.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "png_writer.h"

namespace {

// Releases one interface pointer when it goes out of scope.
template <class T>
class Com {
 public:
  Com() = default;
  // A copy would hold the same pointer without a reference of its own, and both destructors would
  // release it.
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  // For creating calls to fill. It does not release a pointer already held, so each Com is filled
  // once.
  T** Out() { return &p_; }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Passes success through and writes error only on failure. In a chain of || the first failing step
// therefore ends the chain, and its name and code are what the caller sees.
bool Check(HRESULT hr, const char* step, std::string& error) {
  if (SUCCEEDED(hr)) return true;
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (HRESULT 0x%08lx)", step,
                static_cast<unsigned long>(hr));
  error = text;
  return false;
}

// Kept apart from EncodePng so that every interface pointer here is released on return, before
// CoUninitialize runs there. Must be called with COM started on the thread.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& bgr, int width, int height,
                                 std::string& error) {
  Com<IWICImagingFactory> factory;
  if (!Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())),
             "creating the imaging factory", error))
    return {};
  Com<IStream> stream;
  // TRUE ties the memory block to the stream: the last release frees it, so the bytes are copied
  // out while stream is still alive.
  if (!Check(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), "creating a stream", error))
    return {};
  Com<IWICBitmapEncoder> encoder;
  if (!Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()),
             "creating the PNG encoder", error) ||
      !Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "starting the encoder",
             error))
    return {};
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (!Check(encoder->CreateNewFrame(frame.Out(), options.Out()), "creating the frame", error) ||
      !Check(frame->Initialize(options.Get()), "starting the frame", error) ||
      !Check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "sizing the frame",
             error))
    return {};
  // SetPixelFormat takes this as a request and overwrites it with the format the encoder will
  // really use. The call can succeed with a different one, hence the comparison after it.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (!Check(frame->SetPixelFormat(&format), "setting the pixel format", error)) return {};
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    error = "the PNG encoder does not take 24-bit pixels";
    return {};
  }
  // Rows are packed without padding, as EncodePng builds them: a width of 5 gives 15 bytes.
  const UINT stride = static_cast<UINT>(width) * 3;
  // WritePixels takes a non-const pointer, which is why the cast is there. The frame has to be
  // committed before the encoder, whose Commit completes the file in the stream.
  if (!Check(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(bgr.size()),
                                const_cast<BYTE*>(bgr.data())),
             "writing the pixels", error) ||
      !Check(frame->Commit(), "finishing the frame", error) ||
      !Check(encoder->Commit(), "finishing the file", error))
    return {};

  STATSTG stat{};
  HGLOBAL memory = nullptr;
  if (!Check(stream->Stat(&stat, STATFLAG_NONAME), "measuring the file", error) ||
      !Check(GetHGlobalFromStream(stream.Get(), &memory), "reading the file back", error))
    return {};
  // The length comes from the stream, since the global block behind it can be larger than the data
  // written.
  const std::size_t size = static_cast<std::size_t>(stat.cbSize.QuadPart);
  const void* bytes = GlobalLock(memory);
  if (bytes == nullptr) {
    error = "reading the file back failed";
    return {};
  }
  std::vector<std::uint8_t> file(size);
  std::memcpy(file.data(), bytes, size);
  GlobalUnlock(memory);
  return file;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height,
                                    std::string& error) {
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    error = "no pixels to encode";
    return {};
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> bgr(count * 3);
  // Blue goes first, to match the 24bppBGR format set in Encode: 0x00112233 becomes 33 22 11.
  for (std::size_t i = 0; i < count; ++i) {
    bgr[3 * i] = static_cast<std::uint8_t>(pixels[i]);
    bgr[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    bgr[3 * i + 2] = static_cast<std::uint8_t>(pixels[i] >> 16);
  }
  // COM for this thread, for as long as the encoding takes.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // RPC_E_CHANGED_MODE means the thread already runs COM in another apartment mode, which still
  // allows encoding.
  if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
    Check(init, "starting COM", error);
    return {};
  }
  std::vector<std::uint8_t> file = Encode(bgr, width, height, error);
  // Only a successful start is balanced, including S_FALSE for a thread already initialised. After
  // RPC_E_CHANGED_MODE there is nothing of ours to undo.
  if (SUCCEEDED(init)) CoUninitialize();
  return file;
}
