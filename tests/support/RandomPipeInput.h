#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sv::test
{
/** Random input for a pipe's receiving side, from a fixed seed so that a
    failure repeats: payloads of random bytes, random words and fields, and
    the protocol's own words with random fields; and frames broken in the
    ways a misbehaving peer breaks them. Plain C++, so that the relay's tests
    (on the plug-in's JUCE) use it as well as the host's. */
class RandomPipeInput final
{
public:
    static constexpr std::uint32_t magic = 0xf2b49e2c;

    /** words: the commands the receiver knows. */
    RandomPipeInput (std::uint32_t seed, std::vector<std::string> knownWords)
        : engine (seed), words (std::move (knownWords)) {}

    /** One payload of a well-framed message. */
    std::string payload()
    {
        switch (below (4))
        {
            case 0:  return bytes (below (64));
            case 1:  return command (randomWord());
            default: return command (words[below (words.size())]);
        }
    }

    /** A frame: header (magic, little-endian length) and payload. */
    static std::string frame (const std::string& body, std::uint32_t magicNumber = magic)
    {
        return littleEndian (magicNumber) + littleEndian ((std::uint32_t) body.size()) + body;
    }

    /** Bytes that break the framing: a wrong magic number, a header cut
        short, a frame that announces more than follows (at most 1 MiB), or
        plain noise. */
    std::string brokenFrame()
    {
        switch (below (4))
        {
            case 0:  return frame (payload(), (std::uint32_t) engine() | 1u); // never the magic: it is even
            case 1:  return frame (payload()).substr (0, below (8));
            case 2:
            {
                auto body = payload();
                return littleEndian (magic) + littleEndian ((std::uint32_t) (body.size() + 1 + below (1u << 20))) + body;
            }
            default: return bytes (1 + below (64));
        }
    }

    /** A number below limit. */
    std::size_t below (std::size_t limit) { return limit == 0 ? 0 : (std::size_t) (engine() % limit); }

private:
    static std::string littleEndian (std::uint32_t value)
    {
        std::string out (4, '\0');
        for (int i = 0; i < 4; ++i)
            out[(size_t) i] = (char) ((value >> (8 * i)) & 0xff);
        return out;
    }

    std::string bytes (std::size_t count)
    {
        std::string out (count, '\0');
        for (auto& c : out)
            c = (char) below (256);
        return out;
    }

    std::string randomWord()
    {
        static const std::string letters = "abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::string out;
        for (auto n = 1 + below (20); n > 0; --n)
            out += letters[below (letters.size())];
        return out;
    }

    std::string field()
    {
        static const std::vector<std::string> fixed { "", "0", "-1", "48000", "512", "2147483648", "-2147483649",
                                                      "99999999999999999999", " 12", "1e9", "0x10", "nan", "Login",
                                                      "Sequencer", "\xc3\x9c" "nic\xc3\xb6" "de", "\xf0\x9f\x8e\xb5" };
        switch (below (3))
        {
            case 0:  return fixed[below (fixed.size())];
            case 1:  return std::to_string ((long long) engine() - (long long) (1u << 31));
            default:
            {
                std::string out;
                for (auto n = below (40); n > 0; --n)
                    out += (char) (0x20 + below (0x5f)); // printable ASCII, "~" included
                return out;
            }
        }
    }

    std::string command (const std::string& word)
    {
        auto text = word;
        for (auto n = below (6); n > 0; --n)
            text += "~" + field();
        return text;
    }

    std::mt19937 engine;
    std::vector<std::string> words;
};
} // namespace sv::test
