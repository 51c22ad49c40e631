// kvdemo: a tour of the library: the system object, the log in both of its
// line formats, named threads handing work to each other through events, and
// the files: drives, standard folders, settings and a watched folder, a 2D
// sheet of every primitive saved as kvdemo-2d.png, the same sheet drawn on the
// GPU with what only the GPU draws saved as kvdemo-gpu.png, effects, 3D and
// compute on one picture saved as kvdemo-fx.png, and cryptography: digests, an
// RSA and an AES round trip, and the system: monitors, memory, processes and
// the instance guard, with a display a screen grab in kvdemo-screen.png and a
// message box. With --windows it opens a window with a video
// window inside instead, where a display is open.
#include "DevicesTour.h"
#include "EffectsTour.h"
#include "SystemTour.h"
#include "WindowsTour.h"
#include "GPUNumericFont.h"
#include "OS.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace
{
    iUtils* utils() { return OS()->utils(); }

    // The import pipeline of the tour: a reader hands frames to a decoder, a
    // mixer waits for both streams, a watcher waits for the end or a cancel.
    struct Pipeline
    {
        Kv::Ptr<iThreadEvent> videoReady = OS()->threadMgr()->createEvent(false, false, nullptr);
        Kv::Ptr<iThreadEvent> audioReady = OS()->threadMgr()->createEvent(false, false, nullptr);
        Kv::Ptr<iThreadEvent> mixed = OS()->threadMgr()->createEvent(true, false, nullptr);
        Kv::Ptr<iThreadEvent> cancelled = OS()->threadMgr()->createEvent(true, false, nullptr);
        // Shared by name: the decoder finds it through the thread manager.
        Kv::Ptr<iThreadEvent> frameRequested = OS()->threadMgr()->createEvent(false, false, "kvdemo.frameRequested");
        Kv::Ptr<iThreadEvent> frameDecoded = OS()->threadMgr()->createEvent(false, false, nullptr);
        int framesDecoded = 0;
    };

    void say(const char* who, const char* what)
    {
        char line[256];
        std::snprintf(line, sizeof line, "[%-8s id %u] %s\n", who, OS()->threadMgr()->getCurrentThreadID(), what);
        utils()->log(line, nullptr);
        fflush(stdout);
    }

    void decoder(void* arg)
    {
        auto* pipeline = static_cast<Pipeline*>(arg);
        // The same event as the reader's, by name; the flags here are ignored.
        Kv::Ptr<iThreadEvent> request = OS()->threadMgr()->createEvent(true, true, "kvdemo.frameRequested");
        for (int frame = 1; frame <= 3; ++frame) {
            request->wait(iWaitable::kInfinite);
            ++pipeline->framesDecoded;
            char text[64];
            std::snprintf(text, sizeof text, "decoded frame %d", frame);
            say("decoder", text);
            pipeline->frameDecoded->set();
        }
        pipeline->videoReady->set();
    }

    void audio(void* arg)
    {
        auto* pipeline = static_cast<Pipeline*>(arg);
        OS()->threadMgr()->sleep(20);
        say("audio", "audio stream ready");
        pipeline->audioReady->set();
    }

    void mixer(void* arg)
    {
        auto* pipeline = static_cast<Pipeline*>(arg);
        const std::vector<Kv::Ptr<iThreadEvent>> both = {pipeline->videoReady, pipeline->audioReady};
        const WaitForEventsResult all = OS()->threadMgr()->waitForEvents(both, true, 5000);
        say("mixer", all.result == WaitSignalled ? "video and audio both ready: mixing" : "streams did not arrive");
        pipeline->mixed->set();
    }

    void watcher(void* arg)
    {
        auto* pipeline = static_cast<Pipeline*>(arg);
        const std::vector<Kv::Ptr<iThreadEvent>> either = {pipeline->cancelled, pipeline->mixed};
        const WaitForEventsResult any = OS()->threadMgr()->waitForEvents(either, false, 5000);
        say("watcher", any.result == WaitSignalled && any.index == 1 ? "the mix finished before any cancel"
                                                                     : "the import was cancelled");
    }

    Kv::Ptr<iThread> start(const char* name, void (*entry)(void*), Pipeline& pipeline)
    {
        iThread::InitArgs args;
        args.entry = entry;
        args.arg = &pipeline;
        args.name = name;
        return OS()->threadMgr()->createThread(args);
    }

    // Hears what changes in the scratch folder, on the watcher's own thread.
    class ScratchWatcher : public iWatchHandler
    {
    public:
        void handleWatchResult(const Kv::Ptr<iWatchable::Result>& result) override
        {
            for (const iWatchable::FileChangeInfo& change : result->changes) {
                const char* what = change.change == iWatchable::eFileRemoved   ? "removed"
                                   : change.change == iWatchable::eFileRenamed ? "renamed"
                                                                               : "modified";
                std::printf("  watcher: %s %s\n", what, utils()->toUTF8(change.name).c_str());
            }
            std::fflush(stdout);
            batches->set();
        }

        Kv::Ptr<iThreadEvent> batches = OS()->threadMgr()->createEvent(false, false, nullptr);
    };

    std::string gigabytes(unsigned long long bytes)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / 1e9);
        return text;
    }

    void filesTour()
    {
        iFileManager* files = OS()->fileMgr();
        std::printf("\nkvdemo: drives\n");
        const std::pair<iDiskDrive::eType, const char*> kinds[] = {
            {iDiskDrive::eInternalDrive, "internal"}, {iDiskDrive::eRemovableDrive, "removable"},
            {iDiskDrive::eNetworkDrive, "network"}};
        for (const auto& [type, kind] : kinds) {
            std::vector<Kv::Ptr<iDiskDrive>> drives;
            files->getDiskDrives(type, drives);
            for (const Kv::Ptr<iDiskDrive>& drive : drives)
                std::printf("  %-9s %-28s %s free of %s\n", kind, utils()->toUTF8(drive->getPath()).c_str(),
                            gigabytes(drive->getFreeSpace()).c_str(), gigabytes(drive->getCapacity()).c_str());
        }

        std::printf("\nkvdemo: standard folders\n");
        const std::pair<iShell::eFolderLocation, const char*> folders[] = {
            {iShell::eHome, "home"}, {iShell::eDocuments, "documents"}, {iShell::eMovies, "movies"},
            {iShell::ePictures, "pictures"}, {iShell::eMusic, "music"}, {iShell::eDownloads, "downloads"},
            {iShell::eResources, "resources"}};
        for (const auto& [location, label] : folders)
            std::printf("  %-10s %s\n", label, utils()->toUTF8(OS()->shell()->getFolderLocation(location)).c_str());

        // A store of its own in a scratch home would need a second process: the
        // tour uses the user's global store and takes its value out again.
        Kv::Ptr<iSettings> settings = OS()->shell()->getSettings(iSettings::eGlobalSettings);
        settings->setValue("kvdemo.lastRun", "now", nullptr);
        std::printf("\nkvdemo: settings: wrote kvdemo.lastRun, read back \"%s\" from [Configuration]\n",
                    settings->getValue("kvdemo.lastRun", "missing", "Configuration").c_str());
        settings->removeValue("kvdemo.lastRun", nullptr);

        char scratch[] = "/tmp/kvdemo-watch-XXXXXX";
        if (!mkdtemp(scratch))
            return;
        std::printf("\nkvdemo: watching %s while a file there changes\n", scratch);
        std::fflush(stdout);
        Kv::Ptr<ScratchWatcher> watcher(new ScratchWatcher);
        const LightweightString<wchar_t> folder = utils()->fromUTF8(scratch, -1);
        Kv::Ptr<iWatchable> watch = files->createWatchable(watcher, folder);
        const LightweightString<wchar_t> clip = folder + L"/clip.txt";
        Kv::Ptr<iFile> file = files->openFile(clip, iFile::eAccessWrite, iFile::eCreateAlways, iFile::eShareNone, 0);
        char text[] = "take one";
        file->write(text, sizeof text - 1);
        file = Kv::Ptr<iFile>();
        watcher->batches->wait(2000);
        files->moveFile(clip, folder + L"/take1.txt", false);
        watcher->batches->wait(2000);
        files->deleteFile(folder + L"/take1.txt");
        watcher->batches->wait(2000);
        watch = Kv::Ptr<iWatchable>();
        files->deleteDirectory(folder);
    }

    NormalisedRGB rgb(int red, int green, int blue, float alpha = 1.0f)
    {
        return NormalisedRGB(red / 255.0f, green / 255.0f, blue / 255.0f, alpha);
    }

    // A small colour swatch, written as PNG and JPEG and read back, so that the
    // sheet shows images the library decoded itself.
    std::vector<Kv::Ptr<iHostImage>> swatchesFromFiles(const std::string& folder)
    {
        const Kv::Ptr<iHostImage> swatch = OS()->mediaServices()->createHostSurface(XY<int>(120, 80));
        {
            Kv::Ptr<iPixelGuard> pixels = swatch->lock();
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 120; ++x) {
                    unsigned char* bgra = pixels->getPixels() + y * pixels->getStride() + x * 4;
                    bgra[0] = static_cast<unsigned char>(255 - x * 2);
                    bgra[1] = static_cast<unsigned char>(y * 3);
                    bgra[2] = static_cast<unsigned char>(x * 2);
                    bgra[3] = 255;
                }
        }
        std::vector<Kv::Ptr<iHostImage>> loaded;
        for (const char* format : {"png", "jpeg"}) {
            const LightweightString<wchar_t> path = utils()->fromUTF8((folder + "/swatch." + format).c_str(), -1);
            if (OS()->imageManager()->saveImage(swatch, path, 90))
                loaded.push_back(OS()->imageManager()->loadImage(path, format));
            OS()->fileMgr()->deleteFile(path);
        }
        return loaded;
    }

    // Host fonts for a host image's renderer, GPU fonts for a GPU image's.
    Kv::Ptr<iFont> sheetFont(const wchar_t* family, bool gpu)
    {
        return gpu ? OS()->mediaServices()->createGPUSurfaceFont(family, 32, 0)
                   : OS()->mediaServices()->createHostSurfaceFont(family, 32, 0);
    }

    void drawSheet(iGraphicPrimitivesRenderer& renderer, const std::vector<Kv::Ptr<iHostImage>>& swatches,
                   bool gpuFonts = false)
    {
        RectDescription background;
        background.rect = {0, 0, 960, 540};
        background.colour = rgb(245, 243, 238);
        RectDescription gradient;
        gradient.rect = {20, 20, 300, 120};
        gradient.colour = rgb(40, 90, 200);
        gradient.gradientEnd = rgb(230, 80, 60);
        gradient.gradient = 1;
        const RectDescription rects[] = {background, gradient};
        renderer.renderMulti(rects, 2);

        RoundedRectDescription rounded;
        rounded.rect = {320, 20, 520, 120};
        rounded.fill = rgb(250, 210, 90);
        rounded.border = rgb(90, 60, 20);
        rounded.radius = 16;
        rounded.borderWidth = 3;
        rounded.corners = 15;
        renderer.renderMulti(&rounded, 1);

        EllipseDescription ellipses[2];
        ellipses[0].rect = {540, 20, 680, 120};
        ellipses[0].style = 2;
        ellipses[0].fill = rgb(120, 200, 140);
        ellipses[0].outline = rgb(20, 80, 40);
        ellipses[0].lineWidth = 3;
        ellipses[0].endAngle = 360;
        ellipses[1] = ellipses[0];
        ellipses[1].rect = {700, 20, 840, 120};
        ellipses[1].style = 1;
        ellipses[1].startAngle = 30;
        ellipses[1].endAngle = 270;
        renderer.renderMulti(ellipses, 2);

        LineDescription lines[2];
        for (int i = 0; i < 2; ++i) {
            lines[i].start = XY<int>(20, 150 + i * 30);
            lines[i].end = XY<int>(460, 150 + i * 30);
            lines[i].colour = lines[i].colour2 = rgb(30, 30, 30);
            lines[i].width = 3;
            lines[i].style = unsigned(i); // solid, then dashed
            lines[i].flag = 1;
        }
        renderer.renderMulti(lines, 2);

        BezierCurveDescription curve;
        curve.start = XY<int>(480, 200);
        curve.end = XY<int>(900, 200);
        curve.control1 = XY<int>(600, 120);
        curve.control2 = XY<int>(780, 280);
        curve.colour = rgb(160, 40, 160);
        curve.width = 4;
        renderer.renderMulti(&curve, 1);

        std::vector<ImageDescription> images;
        for (size_t i = 0; i < swatches.size(); ++i)
            if (swatches[i])
                images.emplace_back(Kv::Ptr<iImageBase>(swatches[i]), XY<int>(20 + int(i) * 140, 240),
                                    Kv::Rectangle<int>{0, 0, 120, 80}, true);
        renderer.renderMulti(images.data(), unsigned(images.size()));

        AlphaRectDescription veil;
        veil.rect = {60, 260, 240, 300};
        veil.colour = rgb(255, 255, 255, 0.5f);
        renderer.renderMulti(&veil, 1);

        const std::pair<const wchar_t*, int> families[] = {{L"DejaVu Sans", 400}, {L"DejaVu Sans Mono", 470}};
        std::vector<TextDescription> texts;
        for (const auto& [family, baseline] : families) {
            Kv::Ptr<iFont> font = sheetFont(family, gpuFonts);
            TextDescription text(LightweightString<wchar_t>(family) + L": Proxies \u2192 Montage", XY<int>(320, baseline),
                                 rgb(20, 20, 20), TextAlignment(), font);
            text.selectionColour = rgb(150, 190, 250);
            text.selectionStart = 0;
            text.selectionEnd = 11;
            text.underline = 1;
            texts.push_back(text);
        }
        renderer.renderMulti(texts.data(), unsigned(texts.size()));
    }

    // Two passes: the first grades the input into the effect's own image, the
    // second reads that image mirrored into the target.
    const char kTwoPassEffect[] = R"(
texture Input;
texture Graded : RENDERCOLORTARGET;
sampler2D InputSampler = sampler_state { Texture = <Input>; AddressU = Clamp; AddressV = Clamp; };
sampler2D GradedSampler = sampler_state { Texture = <Graded>; AddressU = Clamp; AddressV = Clamp; };
float4 grade(float2 uv : TEXCOORD1) : COLOR
{
    float4 colour = tex2D(InputSampler, uv);
    return float4(colour.g, colour.b * 0.8, 1.0 - colour.r, 1.0);
}
float4 mirror(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(GradedSampler, float2(1.0 - uv.x, uv.y));
}
technique GradeAndMirror
{
    pass Grade < string Script = "RenderColorTarget0=Graded;"; > { PixelShader = compile PROFILE grade(); }
    pass Mirror { PixelShader = compile PROFILE mirror(); }
}
)";

    // The swatch through the two-pass effect, or null when it does not compile.
    Kv::Ptr<iGPUImage> twoPassImage(const Kv::Ptr<iHostImage>& swatch)
    {
        const ShaderCompilationOutput compiled = OS()->mediaServices()->compileFXFileFromBuffer(kTwoPassEffect, {});
        for (const ShaderCompilationOutput::Error& error : compiled.errors)
            std::printf("kvdemo: effect line %u: %s\n", unsigned(error.line), error.message.c_str());
        if (!compiled.effect || !swatch)
            return nullptr;
        iShaderEffect::Source source("Input", OS()->mediaServices()->copyToGPU(swatch));
        source.texCoords[1] = {1.0f, 0.0f};
        source.texCoords[2] = {0.0f, 1.0f};
        source.texCoords[3] = {1.0f, 1.0f};
        return compiled.effect->render(swatch->getSize(), {source}, iGPUImage::eBGRA8);
    }

    // What only the GPU draws: a frame effect, a rotated rectangle, numbers
    // from the numeric font and the two-pass effect's image.
    void drawGPUExtras(iGraphicPrimitivesRenderer& renderer, const Kv::Ptr<iGPUImage>& twoPass)
    {
        RectDescription shapes[2];
        shapes[0].rect = {40, 350, 150, 420};
        shapes[0].effect = 1;
        shapes[0].effectSize = 6.0f;
        shapes[0].effectParam = 2; // round corners
        shapes[0].effectColour = rgb(200, 60, 40);
        shapes[1].rect = {180, 355, 280, 415};
        shapes[1].colour = rgb(60, 120, 220);
        shapes[1].rotation = 30.0f;
        renderer.renderMulti(shapes, 2);

        const Kv::Ptr<iFont> digits(new GPUNumericFont(sheetFont(L"DejaVu Sans Mono", false)));
        const TextDescription timecode(L"01:02:03:04", XY<int>(40, 480), rgb(20, 20, 20), TextAlignment(), digits);
        renderer.renderMulti(&timecode, 1);

        if (twoPass) {
            const ImageDescription image(Kv::Ptr<iImageBase>(twoPass), XY<int>(300, 240),
                                         Kv::Rectangle<int>{0, 0, 120, 80}, false);
            renderer.renderMulti(&image, 1);
        }
    }

    void gpuTour(const std::vector<Kv::Ptr<iHostImage>>& swatches)
    {
        iMediaServices* media = OS()->mediaServices();
        const Kv::Ptr<iGPUImage> twoPass = twoPassImage(swatches.empty() ? nullptr : swatches.front());
        const Kv::Ptr<iGPUImage> sheet = media->createGPUSurface(XY<int>(960, 540), iGPUImage::eBGRA8);
        {
            Kv::Ptr<iGraphicPrimitivesRenderer> renderer = sheet->getPrimitivesRenderer(false);
            if (!renderer || dynamic_cast<iOpenGLTexture&>(*sheet).getTextureID() == 0) {
                std::printf("\nkvdemo: no OpenGL here, so no GPU sheet\n");
                return;
            }
            drawSheet(*renderer, swatches, true);
            drawGPUExtras(*renderer, twoPass);
        }
        const bool saved = OS()->imageManager()->saveImage(media->copyToHost(sheet), L"kvdemo-gpu.png", 0);
        std::printf("kvdemo: drew the sheet again on the GPU, with a frame, a rotation, a numeric font and a "
                    "two-pass effect%s; %s\n",
                    twoPass ? "" : " (which did not compile)",
                    saved ? "saved kvdemo-gpu.png" : "could not save kvdemo-gpu.png");
    }

    void drawingTour()
    {
        char scratch[] = "/tmp/kvdemo-2d-XXXXXX";
        if (!mkdtemp(scratch))
            return;
        const std::vector<Kv::Ptr<iHostImage>> swatches = swatchesFromFiles(scratch);
        rmdir(scratch);
        const Kv::Ptr<iHostImage> sheet = OS()->mediaServices()->createHostSurface(XY<int>(960, 540));
        {
            Kv::Ptr<iGraphicPrimitivesRenderer> renderer = sheet->getPrimitivesRenderer(false);
            if (!renderer) {
                std::printf("\nkvdemo: no 2D renderer on this host image\n");
                return;
            }
            drawSheet(*renderer, swatches);
        }
        const bool saved = OS()->imageManager()->saveImage(sheet, L"kvdemo-2d.png", 0);
        std::printf("\nkvdemo: drew every primitive, text in two families and %zu decoded images; %s\n",
                    swatches.size(), saved ? "saved kvdemo-2d.png" : "could not save kvdemo-2d.png");
        gpuTour(swatches);
    }

    // A demo key pair made once with `openssl genpkey` for this program alone:
    // published here, so it protects nothing.
    const char kDemoPrivateKey[] = "-----BEGIN PRIVATE KEY-----\n"
        "MIICdwIBADANBgkqhkiG9w0BAQEFAASCAmEwggJdAgEAAoGBANkwz0jQXQJlYLCG\n"
        "GZT89nw4UZ1KEZ7mCSujlt716eQ5SlsBM3AefUcNpUGFnI6tjSEg9mrh7meW2cDx\n"
        "5dPCRIHa955yNbOsw7TpsdrnX0EtfrOIBMGCaZb4+HEaeIL5k7xstgWhe1isRu50\n"
        "VbvySir/FqaX3pBLA0B5VzYVlT9HAgMBAAECgYEAltIkP4Yh8HYBzNNylFmNuPlL\n"
        "A5TZ46QOnjU9oZrXTtrR3ZxZ4fPqPxsktPlZnGK8bFL9i39VFK5WjHvugzyWYOb2\n"
        "KRuGyvQt0iYfxP0fV39cqD2TvoVI8TI18A3ITY1+UjE4s1/K1zJOhCCuq3SpEXWO\n"
        "jDqkTLNQhn1yxDzLZPECQQDsRwz6BVMQsg7LJl4a2JA0Oro1KqWJ3n+pLGuBS4B5\n"
        "40hnpeA5ztvK/SEiF68H2LIeLXs3tUFQjfSyywpyyVz7AkEA61HllAuTNTnPf4XP\n"
        "pBRcznI0GuHICbycsEAcqbkUVOTY9bZxvx73DTMhWqRQjmP7gIHWPPTOoyvx/5/W\n"
        "c4k9JQJBAKoAjTOvdQ7ELqS4nGkQfOE3iBcM8kJ6lrvwPAGxg2UvxT7eOLEfR0GM\n"
        "U7Sl+cfZgH76FngEsFP3b6LdOE1S2NUCQEh85deA6UvQDxcdRSUqEJyXmW1ed5xo\n"
        "OWwhk7LEjHrKM/scxFU3WKr8QR4G17nFGsgvNqt4Td79voIb3peggvECQHtawnuy\n"
        "ywLmQTjsZdU9LWoBUEGNHq5Oyg5wetAKuv0CmCxa5pvOF8UwF6I+uGE/y4yo52ff\n"
        "ip0Za5SpFPdR4BI=\n"
        "-----END PRIVATE KEY-----\n";
    const char kDemoPublicKey[] = "-----BEGIN PUBLIC KEY-----\n"
        "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDZMM9I0F0CZWCwhhmU/PZ8OFGd\n"
        "ShGe5gkro5be9enkOUpbATNwHn1HDaVBhZyOrY0hIPZq4e5nltnA8eXTwkSB2vee\n"
        "cjWzrMO06bHa519BLX6ziATBgmmW+PhxGniC+ZO8bLYFoXtYrEbudFW78koq/xam\n"
        "l96QSwNAeVc2FZU/RwIDAQAB\n"
        "-----END PUBLIC KEY-----\n";

    // The used bytes of a result, whose buffer is ours to free.
    std::string takeBytes(const Kv::Ptr<iMemHolder>& result)
    {
        if (!result)
            return std::string();
        std::string bytes(reinterpret_cast<const char*>(result->getBuffer()), result->getUsed());
        delete[] result->getBuffer();
        return bytes;
    }

    void cryptoTour()
    {
        iCryptography* crypto = OS()->cryptography();
        std::string text = "Reel 7, scene 12, take 3";
        std::printf("\nkvdemo: the digests of \"%s\"\n", text.c_str());
        const struct
        {
            const char* name;
            iCryptography::eHashAlg algorithm;
            unsigned length;
        } digests[] = {{"MD5", iCryptography::eMD5, 16},         {"SHA-1", iCryptography::eSHA1, 20},
                       {"SHA-224", iCryptography::eSHA224, 28},  {"SHA-256", iCryptography::eSHA256, 32},
                       {"SHA-384", iCryptography::eSHA384, 48},  {"SHA-512", iCryptography::eSHA512, 64}};
        for (const auto& digest : digests) {
            unsigned char out[64];
            crypto->hash(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), out, digest.algorithm);
            std::printf("  %-8s ", digest.name);
            for (unsigned i = 0; i < digest.length; ++i)
                std::printf("%02x", out[i]);
            std::printf("\n");
        }

        const std::string signature = takeBytes(crypto->encryptRSAPrivate(kDemoPrivateKey, sizeof kDemoPrivateKey - 1,
                                                                          text.data(), unsigned(text.size())));
        std::string signatureCopy = signature;
        const std::string recovered = takeBytes(crypto->decryptRSAPublic(kDemoPublicKey, sizeof kDemoPublicKey - 1,
                                                                         signatureCopy.data(), unsigned(signatureCopy.size())));
        std::printf("kvdemo: RSA: %zu bytes signed with the demo private key, recovered with its public key: %s\n",
                    signature.size(), recovered == text ? "the same text" : "a different text");

        char key[32];
        char iv[16];
        std::string cipher = takeBytes(crypto->aes_encrypt(key, sizeof key, iv, sizeof iv, text.data(), unsigned(text.size())));
        const std::string plain = takeBytes(crypto->aes_decrypt(reinterpret_cast<unsigned char*>(key), sizeof key,
                                                                reinterpret_cast<unsigned char*>(iv), sizeof iv,
                                                                cipher.data(), unsigned(cipher.size())));
        std::printf("kvdemo: AES-256-CBC: %zu bytes became %zu and came back as %s\n", text.size(), cipher.size(),
                    plain == text ? "the same text" : "a different text");
    }

    // The log carries the full date when the application is a "reelTale"
    // one: run this program once more under such a name to show that format.
    void showDatedLogFormat(const char* self)
    {
        char folder[] = "/tmp/kvdemo-XXXXXX";
        if (!mkdtemp(folder))
            return;
        const std::string alias = std::string(folder) + "/reelTaleDemo";
        const std::string copy = "cp '" + std::string(self) + "' '" + alias + "'";
        if (link(self, alias.c_str()) == 0 || std::system(copy.c_str()) == 0) {
            std::fflush(stdout);
            std::system(("'" + alias + "' --log-line").c_str());
            unlink(alias.c_str());
        }
        rmdir(folder);
    }
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--log-line") == 0) {
        utils()->log("the same log, as an application named reelTale... writes it\n", nullptr);
        return 0;
    }
    // --windows [seconds]: the window tour, until Control+Q or for that long;
    // without a display the headless tours run instead.
    if (argc > 1 && std::strcmp(argv[1], "--windows") == 0 && windowsTour(argc > 2 ? std::atoi(argv[2]) : 0))
        return 0;

    OS();
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::printf("kvdemo: the system object is built; this thread is now \"%s\"\n", name);
    utils()->log("a log line: the time alone, for an application named kvdemo\n", nullptr);
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) > 0)
        showDatedLogFormat(self);

    Pipeline pipeline;
    std::printf("\nkvdemo: an import pipeline of named threads handing work on through events\n");
    fflush(stdout);
    Kv::Ptr<iThread> threads[] = {start("decoder", decoder, pipeline), start("audio", audio, pipeline),
                                  start("mixer", mixer, pipeline), start("watcher", watcher, pipeline)};
    for (int frame = 0; frame < 3; ++frame) {
        pipeline.frameRequested->set();
        pipeline.frameDecoded->wait(iWaitable::kInfinite);
    }
    for (auto& thread : threads)
        thread->waitForCompletion(iWaitable::kInfinite);

    filesTour();
    drawingTour();
    effectsTour();
    cryptoTour();
    systemTour();
    devicesTour();

    const LightweightString<wchar_t> title = utils()->fromUTF8("Proxies \xE2\x86\x92 Montage \xF0\x9F\x8E\xAC", -1);
    std::printf("\nkvdemo: %d frames decoded by threads %u to %u; a title of %u characters survives UTF-8: %s\n",
                pipeline.framesDecoded, threads[0]->getID(), threads[3]->getID(), title.size(),
                utils()->toUTF8(title).c_str());
    return pipeline.framesDecoded == 3 ? 0 : 1;
}
