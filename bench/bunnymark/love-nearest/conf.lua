-- Runs the peer bunnymark (BUNNY_PEER_DIR) as it stands, with its own
-- window settings: this folder only changes how its image is filtered.
dofile(assert(os.getenv("BUNNY_PEER_DIR"), "BUNNY_PEER_DIR: the peer bunnymark's folder") .. "/conf.lua")
