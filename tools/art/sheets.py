"""The twenty sprite sheets: resource ids, sizes and the regions the game blits from.

Region kinds:
  masked  colour picture at (x, y, w, h); its mask, derived from the picture, at (mx, my)
  box     like masked, but the mask is entirely black (the picture sits on a black box)
  light   drawn with OR alone: light on pure black, exactly black on the region's outer ring
  opaque  copied as it is (SRCCOPY, or blacked out first); no margin rule
"""

from dataclasses import dataclass, field


@dataclass(frozen=True)
class Region:
    kind: str
    x: int
    y: int
    w: int
    h: int
    mx: int = 0
    my: int = 0
    # Edges of a masked region where the picture may touch the edge because the game draws the
    # neighbouring block right against it (the claw's upper arm and hand).
    open_edges: str = ""


@dataclass(frozen=True)
class Sheet:
    index: int
    id: int
    name: str
    width: int
    height: int
    regions: tuple = field(default_factory=tuple)


def _angel():
    return tuple(Region("masked", 96 * k, 0, 96, 72, 96 * k, 72) for k in range(14))


SHEETS = (
    Sheet(0, 117, "angel", 1344, 144, _angel()),
    Sheet(1, 118, "glow", 64, 64, (Region("light", 0, 0, 64, 64),)),
    Sheet(2, 119, "score-panel", 132, 32, (Region("opaque", 0, 0, 132, 32),)),
    Sheet(3, 120, "streak", 2, 80, (Region("opaque", 0, 0, 2, 80),)),
    Sheet(4, 121, "halo-body", 100, 140, (Region("masked", 0, 0, 50, 140, 50, 0),)),
    # The mask starts at x 61 and is drawn 59 wide when mirrored, so the picture's column 59 stays
    # black and only columns 0..58 have mask columns.
    Sheet(5, 122, "blade-arm", 120, 160, (Region("masked", 0, 0, 59, 160, 61, 0),)),
    Sheet(6, 123, "claw-arm", 120, 180, (
        Region("masked", 0, 0, 60, 60, 60, 0, open_edges="b"),
        Region("masked", 0, 60, 60, 60, 60, 60, open_edges="t"),
        Region("masked", 0, 120, 60, 60, 60, 120, open_edges="t"),
    )),
    Sheet(7, 124, "sparks", 168, 48,
          tuple(Region("light", 24 * k, 24 * r, 24, 24) for r in range(2) for k in range(7))),
    Sheet(8, 125, "burst-orbs", 64, 96, (
        Region("light", 0, 0, 64, 64),
        *(Region("light", 16 * k, 64, 16, 16) for k in range(4)),
        *(Region("light", 8 * k, 80, 8, 8) for k in range(4)),
        Region("light", 32, 80, 16, 16),
        Region("light", 48, 80, 16, 16),
    )),
    Sheet(9, 127, "wave-panel", 152, 38, (
        Region("light", 0, 0, 38, 38),
        Region("light", 38, 0, 38, 38),
        Region("light", 76, 0, 38, 38),
        Region("light", 114, 0, 16, 38),
        Region("light", 130, 0, 16, 38),
    )),
    Sheet(10, 128, "bound-trio", 210, 160, (
        Region("light", 0, 0, 90, 160),
        Region("masked", 90, 33, 30, 109, 150, 33),
        Region("masked", 120, 33, 30, 109, 180, 33),
    )),
    Sheet(11, 131, "rifleman-level", 72, 150, (Region("light", 0, 0, 72, 150),)),
    Sheet(12, 133, "rifleman-raised", 72, 150, (Region("light", 0, 0, 72, 150),)),
    Sheet(13, 134, "face-spheres", 180, 120,
          tuple(Region("masked", 60 * k, 0, 60, 60, 60 * k, 60) for k in range(3))),
    Sheet(14, 135, "coat-man", 246, 179, (Region("masked", 0, 0, 123, 179, 123, 0),)),
    Sheet(15, 138, "cloud", 48, 32, (Region("light", 0, 0, 48, 32),)),
    Sheet(16, 143, "blue-glow", 64, 64, (Region("light", 0, 0, 64, 64),)),
    Sheet(17, 144, "torso", 116, 76, (Region("box", 0, 0, 58, 76, 58, 0),)),
    Sheet(18, 145, "flares", 128, 64, (Region("light", 0, 0, 64, 64), Region("light", 64, 0, 64, 64))),
    Sheet(19, 150, "round-clear-tile", 64, 32, (Region("opaque", 0, 0, 64, 32),)),
)

# Palette entries that pens and brushes in the game use by index.
PINNED = {
    0: (0, 0, 0),
    47: (0, 74, 180),
    81: (98, 90, 98),
    96: (16, 140, 230),
    131: (41, 180, 246),
    141: (164, 156, 148),
    153: (107, 197, 231),
    177: (99, 246, 254),
    179: (239, 214, 91),
    183: (254, 222, 74),
    186: (140, 254, 255),
    187: (173, 238, 255),
    197: (254, 246, 165),
    255: (255, 255, 255),
}

# Icon groups: resource id -> source element (file#id) and the sizes in the group.
ICON_SIZES = (16, 32, 48, 256)
ICONS = (
    (126, "icons.svg", "icon-126"),
    (152, "icons.svg", "icon-152"),
    (153, "icons.svg", "icon-153"),
)


def source_name(sheet):
    return f"{sheet.id}-{sheet.name}.svg"
