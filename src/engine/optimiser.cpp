#include "engine/optimiser.h"

#include "engine/picture.h"
#include "engine/render.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

std::mutex ghostscript_mutex; // Ghostscript allows one library instance per process

struct run_log {
    std::string errors;
};

int GSDLLCALL no_input(void*, char*, int)
{
    return 0;
}
int GSDLLCALL drop_output(void*, const char*, int length)
{
    return length;
}
int GSDLLCALL keep_errors(void* handle, const char* text, int length)
{
    try {
        auto* log = static_cast<run_log*>(handle);
        if (log->errors.size() < 16384)
            log->errors.append(text, static_cast<std::size_t>(length));
    } catch (...) {
    }
    return length;
}

// Ghostscript reads "%" in an output name as a page-number format.
std::string escape_percent(const std::string& path)
{
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

// JPEG quality (1-100) to the DCT quantisation factor Ghostscript takes (IJG scaling).
double q_factor(int quality)
{
    quality = std::clamp(quality, 1, 100);
    const double scale = quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality;
    return std::max(scale, 1.0) / 100.0;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::vector<std::string> arguments(const std::filesystem::path& input, const std::filesystem::path& output,
                                   const optimiser_settings& settings)
{
    std::vector<std::string> args = {
        "vexa-optimise",           "-dBATCH", "-dNOPAUSE", "-dSAFER", "-dQUIET", "-sDEVICE=pdfwrite",
        "-dAutoRotatePages=/None", // pages keep the orientation they have
    };
    if (settings.text_to_outlines)
        args.push_back("-dNoOutputFonts");
    if (settings.to_gray) {
        args.push_back("-sColorConversionStrategy=Gray");
        args.push_back("-dProcessColorModel=/DeviceGray");
        // Without colour management's grey curve: a 100 % K black stays solid black
        // (0 g) instead of turning an 87.5 % grey.
        args.push_back("-dUseFastColor=true");
    }
    std::string qfactor;
    if (settings.downsample) {
        const int target = std::max(settings.image_dpi, 1);
        const double threshold = std::max(1.0, static_cast<double>(settings.min_image_dpi) / target);
        for (const char* kind : {"Color", "Gray"}) {
            const std::string k = kind;
            args.push_back("-dDownsample" + k + "Images=true");
            args.push_back("-d" + k + "ImageDownsampleType=/Bicubic");
            args.push_back("-d" + k + "ImageResolution=" + std::to_string(target));
            args.push_back("-d" + k + "ImageDownsampleThreshold=" + number(threshold));
            args.push_back("-dAutoFilter" + k + "Images=false");
            args.push_back("-d" + k + "ImageFilter=/DCTEncode");
        }
        args.push_back("-dPassThroughJPEGImages=false");
        qfactor = number(q_factor(settings.jpeg_quality));
    } else {
        // Images keep their resolution, and lossless ones stay lossless.
        for (const char* kind : {"Color", "Gray", "Mono"}) {
            const std::string k = kind;
            args.push_back("-dDownsample" + k + "Images=false");
        }
        for (const char* kind : {"Color", "Gray"}) {
            const std::string k = kind;
            args.push_back("-dAutoFilter" + k + "Images=false");
            args.push_back("-d" + k + "ImageFilter=/FlateEncode");
        }
    }
    args.push_back("-sOutputFile=" + escape_percent(output.string()));
    if (!qfactor.empty()) {
        // The JPEG quality goes in as distiller parameters; only numbers are put in the code.
        args.push_back("-c");
        args.push_back("<< /ColorImageDict << /QFactor " + qfactor +
                       " /Blend 1 /HSamples [1 1 1 1] /VSamples [1 1 1 1] >> /GrayImageDict << /QFactor " + qfactor +
                       " /Blend 1 /HSamples [1 1 1 1] /VSamples [1 1 1 1] >> >> setdistillerparams");
    }
    args.push_back("-f");
    args.push_back(input.string());
    return args;
}

int run_ghostscript(std::vector<std::string>& args, std::string& messages)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    run_log log;
    const std::lock_guard<std::mutex> lock(ghostscript_mutex);
    void* instance = nullptr;
    int code = gsapi_new_instance(&instance, &log);
    if (code < 0) {
        messages = "cannot start Ghostscript (" + std::to_string(code) + ")";
        return code;
    }
    gsapi_set_stdio(instance, no_input, drop_output, keep_errors);
    gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    code = gsapi_init_with_args(instance, static_cast<int>(argv.size()), argv.data());
    const int exit_code = gsapi_exit(instance);
    if (code == 0 || code == gs_error_Quit)
        code = exit_code;
    gsapi_delete_instance(instance);
    messages = log.errors;
    return code;
}

} // namespace

bool optimise_file(const std::filesystem::path& input, const std::filesystem::path& output,
                   const optimiser_settings& settings, std::string* error)
{
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    try {
        std::error_code code;
        if (!std::filesystem::is_regular_file(input, code))
            return fail("cannot open " + input.string() + ": the file does not exist");
        // Ghostscript makes a file out of almost anything, so the input is checked first and
        // the output must keep every page.
        page_renderer reader;
        if (!reader.open(input))
            return fail(reader.last_error());
        const int pages = reader.page_count();
        reader.close();
        if (pages < 1)
            return fail("cannot optimise " + input.string() + ": the file has no pages");
        // Absolute names never start with "-", so Ghostscript cannot take one for an option.
        const auto source = std::filesystem::absolute(input);
        const auto target = std::filesystem::absolute(output);
        const auto temporary = temporary_beside(target);
        auto args = arguments(source, temporary, settings);
        std::string messages;
        const int result = run_ghostscript(args, messages);
        const bool written = std::filesystem::file_size(temporary, code) > 0 && !code;
        if (result < 0 || !written) {
            std::filesystem::remove(temporary, code);
            while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
                messages.pop_back();
            return fail("cannot optimise " + input.string() + " (Ghostscript error " + std::to_string(result) + ")" +
                        (messages.empty() ? "" : ": " + messages));
        }
        if (!reader.open(temporary) || reader.page_count() != pages) {
            reader.close();
            std::filesystem::remove(temporary, code);
            return fail("cannot optimise " + input.string() + ": the optimised file is incomplete" +
                        (messages.empty() ? "" : ": " + messages));
        }
        reader.close();
        std::filesystem::rename(temporary, target, code);
        if (code) {
            std::filesystem::remove(temporary, code);
            return fail("cannot write " + output.string() + ": " + code.message());
        }
        return true;
    } catch (const std::exception& e) {
        return fail(std::string("cannot optimise ") + input.string() + ": " + e.what());
    }
}

} // namespace engine
