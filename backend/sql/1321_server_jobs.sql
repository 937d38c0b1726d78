-- Jobs the server runs on its own schedule run as the server (the
-- database's owner, through its own connection): no request role may start
-- one, so an anonymous or signed-in caller cannot make them change rows at
-- the moment of his choosing.

SET LOCAL client_min_messages = warning;

REVOKE ALL ON FUNCTION public.daily_contract_expiry_check() FROM PUBLIC, anon, authenticated, service_role;
