/*
 * Holds a fixed table of 256 short words, one for each value a byte can take, and no code besides
 * the data.
 */
#include "platform/host/room_code.h"

namespace astrion {

// In alphabetical order, with no word twice: acid is 0, acorn 1, ankle 10 and zebra 255. A word is
// found by its position, so inserting, removing or reordering one changes what other positions
// give; a new word before ankle, for example, would move ankle from 10 to 11. The size must stay
// 256 to cover the whole range of a byte. A word too many does not compile, but one too few does:
// std::array then fills the end with empty string_views. The words are lowercase letters only,
// three to six long.
const std::array<std::string_view, 256> kRoomWords = {
    "acid", "acorn", "actor", "adult", "agent", "alarm", "album", "alley", "amber", "angle",
    "ankle", "apple", "april", "apron", "arena", "argue", "armor", "arrow", "ashes", "atlas",
    "attic", "audio", "aunt", "avoid", "awake", "axis", "bacon", "badge", "bagel", "baker",
    "bamboo", "banjo", "barn", "basil", "basket", "beach", "beard", "beetle", "bench", "berry",
    "bingo", "birch", "bison", "blade", "blimp", "bloom", "blue", "boat", "bonus", "booth",
    "boxer", "brain", "brick", "bridge", "broom", "brush", "bucket", "buddy", "bugle", "bunny",
    "cabin", "cactus", "camel", "canal", "candy", "canoe", "canyon", "cargo", "carpet", "castle",
    "cedar", "cello", "chalk", "cherry", "chess", "chief", "cider", "cinema", "circus", "citrus",
    "clam", "cliff", "clock", "cloud", "clown", "cobra", "cocoa", "comet", "coral", "cotton",
    "couch", "cousin", "coyote", "crab", "crane", "crayon", "crown", "cube", "cycle", "daisy",
    "dancer", "delta", "denim", "desert", "diary", "dingo", "dinner", "dock", "donkey", "dove",
    "dragon", "drum", "duck", "dune", "eagle", "easel", "echo", "elbow", "elder", "ember",
    "engine", "envoy", "equal", "error", "fabric", "falcon", "fancy", "farm", "ferry", "fiddle",
    "field", "fiesta", "finch", "fjord", "flame", "flute", "forest", "fossil", "fox", "frost",
    "fudge", "galaxy", "garden", "garlic", "gecko", "geyser", "ghost", "giant", "ginger", "globe",
    "glove", "goose", "grape", "gravel", "guitar", "gull", "hammer", "harbor", "harp", "hazel",
    "helmet", "heron", "hippo", "honey", "hotel", "humor", "husky", "igloo", "index", "indigo",
    "iris", "island", "ivory", "jacket", "jaguar", "jelly", "jigsaw", "jockey", "judge", "juice",
    "jungle", "kayak", "kettle", "kiwi", "koala", "ladder", "lagoon", "lamp", "laser", "lemon",
    "lilac", "lizard", "llama", "locket", "lotus", "lunar", "magnet", "mango", "maple", "marble",
    "meadow", "melon", "meteor", "mint", "mirror", "monkey", "moose", "motel", "muffin", "museum",
    "nectar", "needle", "nickel", "north", "oasis", "ocean", "olive", "onion", "opera", "orbit",
    "otter", "owl", "panda", "peach", "piano", "plum", "polar", "pony", "poppy", "quail", "radar",
    "raven", "reef", "rhino", "robot", "ruby", "scarf", "seal", "skunk", "sloth", "snail", "sofa",
    "squid", "stamp", "storm", "sugar", "swan", "syrup", "tango", "tiger", "toast", "tulip",
    "wasp", "whale", "yacht", "zebra",
};

}  // namespace astrion
